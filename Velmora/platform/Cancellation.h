#pragma once

#include <exception>
#include <stop_token>

// Thrown when work stops because its caller cancelled it. Never shown to the
// user.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A job owns a std::stop_source; the steps it runs receive its token. The
// tool runner terminates its child process when the token is stopped.
using CancelSource = std::stop_source;
using CancelToken = std::stop_token;

inline void throwIfCancelled(const std::stop_token& token)
{
    if (token.stop_requested())
        throw Cancelled();
}
