#pragma once
// Stops the program on a broken internal invariant that no input can cause.

namespace cms {

[[noreturn]] void fatal(const char* message);

}  // namespace cms
