#pragma once
// A failure of one velink run: the message shown after "오류: ". Commands throw
// it from wherever the run cannot go on; `run` turns it into the error line.

#include <stdexcept>
#include <string>

namespace velink {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velink
