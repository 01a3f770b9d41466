#pragma once
// Reading rows in turn for a row source whose input only goes forward (a
// decoder). Writers start bands in row order on several threads; each band
// waits until the band before it has read its rows, reads its own, and goes
// on converting them while the next band reads.
//
// A band that fails before reading would leave the next one waiting for
// ever: waiting therefore stops, with an exception, once the writer's
// parallel work has been cancelled by that failure.

#include <tbb/task.h>
#include <tbb/task_group.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace codecs {

class RowTurns {
public:
    // Runs read() once rows [0, first) have been read; rows [first, first +
    // count) count as read afterwards, even when read() throws.
    template <class Read>
    void take(std::uint32_t first, std::uint32_t count, Read&& read) {
        std::unique_lock lock(mutex_);
        while (next_row_ != first) {
            if (cancelled()) throw std::runtime_error("rows were not read in turn");
            turn_.wait_for(lock, std::chrono::milliseconds(5));
        }
        struct Pass {
            RowTurns& turns;
            std::uint32_t next;
            ~Pass() {
                turns.next_row_ = next;
                turns.turn_.notify_all();
            }
        } pass{*this, first + count};
        read();
    }

private:
    static bool cancelled() {
        auto* context = tbb::task::current_context();
        return context && context->is_group_execution_cancelled();
    }

    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint32_t next_row_ = 0;
};

}  // namespace codecs
