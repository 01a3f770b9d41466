#pragma once
// The output files a run has created and not yet called finished, so that a
// run ended by a signal can take them back instead of leaving part of a file
// under a name its caller chose.

#include <filesystem>
#include <mutex>

namespace codecs::unfinished_files {

// From now on write_file records every file it creates (or truncates). Off
// until a program asks: a library user that never does records nothing.
void track();

// The lock that recording and removing share: write_file holds it from
// opening a file until the file is recorded, so a removal never misses a
// file the run opened for writing and never takes any other.
std::unique_lock<std::mutex> hold();

// With the lock held: records `path` when tracking, or drops it again (a
// failed write removes its file itself).
void record(const std::filesystem::path& path);
void forget(const std::filesystem::path& path);

// The run has reported success: its files stay.
void keep_all();

// The run is being ended: removes every recorded file and keeps the lock,
// so that no new file is created after this. Calls only unlink.
void remove_all_for_good();

}  // namespace codecs::unfinished_files
