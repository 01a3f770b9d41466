#pragma once
// Whether two paths on the command line name one file, so that a run never
// writes over its own input or writes one file twice.

#include <string>

namespace velink {

// The same existing file (also through symbolic or hard links), or, where
// either does not exist yet, the same path once made absolute and normal.
bool same_file(const std::string& a, const std::string& b);

// Throws Failure when an output names the input or another output.
void refuse_overlapping_outputs(const std::string& input, const std::string& output, const std::string* mask);

}  // namespace velink
