#pragma once
// A result file that appears whole or not at all: it is written under a
// temporary name beside its destination and renamed over it at the end. A
// run stopped by a signal (the application cancels with SIGTERM) removes the
// temporary file on its way out.

#include <cstdio>
#include <string>

#include "upscaler/src/Result.h"

namespace velmora::upscale {

class AtomicOutput {
public:
    AtomicOutput() = default;
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~AtomicOutput();

    Result<void> open(const std::string& destination);
    std::FILE* file() const { return file_; }
    // Flushes, syncs and renames the temporary file to the destination.
    Result<void> commit();

private:
    void discard();

    std::string destination_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
};

}  // namespace velmora::upscale
