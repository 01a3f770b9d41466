/*
 * Keeps one process-wide list of output paths under a single mutex; hold() hands that mutex to
 * callers, who must hold it across record and forget, while track, keep_all and
 * remove_all_for_good take it themselves.
 */
#include "codecs/output/unfinished_files.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace codecs::unfinished_files {
namespace {

struct Registry {
    std::mutex lock;
    bool tracking = false;
    std::vector<std::string> paths;
};

// Never destroyed: a signal may be handled while the program exits.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

}  // namespace

void track() {
    const std::lock_guard guard(registry().lock);
    registry().tracking = true;
}

std::unique_lock<std::mutex> hold() { return std::unique_lock(registry().lock); }

void record(const std::filesystem::path& path) {
    if (registry().tracking) registry().paths.push_back(path.string());
}

void forget(const std::filesystem::path& path) {
    std::vector<std::string>& paths = registry().paths;
    // Erases every copy of the path, so a path recorded twice is dropped at once.
    paths.erase(std::remove(paths.begin(), paths.end(), path.string()), paths.end());
}

void keep_all() {
    const std::lock_guard guard(registry().lock);
    registry().paths.clear();
}

void remove_all_for_good() {
    // Never unlocked: any later hold() blocks for good.
    registry().lock.lock();
    for (const std::string& path : registry().paths) ::unlink(path.c_str());
    registry().paths.clear();
}

}  // namespace codecs::unfinished_files
