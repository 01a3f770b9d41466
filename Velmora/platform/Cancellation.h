#pragma once

#include <exception>
#include <stop_token>

namespace velmora {

// Thrown when work stops because its caller cancelled it. Never shown to the
// user.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A job owns a std::stop_source; the steps it runs receive its token. The
// tool runner terminates its child process when the token is stopped.
inline void throwIfCancelled(const std::stop_token& token) {
    if (token.stop_requested()) throw Cancelled();
}

}  // namespace velmora
