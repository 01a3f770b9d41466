// The layers of the product point one way. Every source file belongs to the
// library of its folder, and may include only its own library and the ones
// the table lets it use; a folder missing from the table fails too, so a new
// library has to take its place in the table first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Library {
    std::string folder;               // below the source root
    std::vector<std::string> mayUse;  // folders of the libraries it may include
};

const std::vector<Library>& libraries() {
    static const std::vector<Library> table = {
        // velink and its engine: no Qt, nothing of the application.
        {"cms", {}},
        {"codecs", {"cms"}},
        {"velink", {"cms", "codecs"}},
        // Outside executables of the application's bin folder, ours.
        {"tracer", {}},
        {"upscaler", {}},
        {"subject", {}},
        // The application, bottom to top.
        {"Velmora/platform", {}},
        {"Velmora/TextLayer", {"Velmora/platform"}},
        {"Velmora/Basics", {"Velmora/TextLayer", "Velmora/platform"}},
        {"Velmora/BundledTools", {"Velmora/Basics", "Velmora/TextLayer", "Velmora/platform"}},
        // The remover runs its model program through the tool runner.
        {"Velmora/BackgroundRemover",
         {"Velmora/BundledTools", "Velmora/Basics", "Velmora/TextLayer", "Velmora/platform"}},
        {"Velmora/AppModel",
         {"Velmora/BundledTools", "Velmora/BackgroundRemover", "Velmora/Basics", "Velmora/TextLayer",
          "Velmora/platform"}},
        {"Velmora/Window",
         {"Velmora/AppModel", "Velmora/BundledTools", "Velmora/BackgroundRemover", "Velmora/Basics",
          "Velmora/TextLayer", "Velmora/platform"}},
        {"Velmora/Make",
         {"Velmora/AppModel", "Velmora/BundledTools", "Velmora/BackgroundRemover", "Velmora/Basics",
          "Velmora/TextLayer", "Velmora/platform"}},
    };
    return table;
}

// Top folders whose sources are product code (tests, benchmarks and fuzz
// targets may use anything).
const std::vector<std::string> productRoots = {"cms", "codecs", "velink", "tracer", "upscaler", "subject", "Velmora"};

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

bool isBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The library a path below the source root belongs to: the longest folder
// of the table that holds it.
const Library* libraryOf(const std::string& path) {
    const Library* best = nullptr;
    for (const Library& lib : libraries())
        if (isBelow(path, lib.folder) && (!best || lib.folder.size() > best->folder.size())) best = &lib;
    return best;
}

struct Include {
    int line;
    std::string target;  // as written between the quotes
};

std::vector<Include> quotedIncludes(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (std::regex_search(text, m, include)) found.push_back({line, m[1].str()});
    }
    return found;
}

std::vector<std::string> productSources(const fs::path& root) {
    std::vector<std::string> files;
    for (const std::string& top : productRoots) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && isSource(entry.path()))
                files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(Layers, EveryIncludeFollowsTheTable) {
    const fs::path root = VELMORA_SOURCE_DIR;
    const std::vector<std::string> files = productSources(root);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const Library* own = libraryOf(file);
        if (!own) {
            ADD_FAILURE() << file << " lies in no library of the layer table";
            continue;
        }
        for (const Include& inc : quotedIncludes(root / file)) {
            // A bare name is a neighbour in the same folder.
            std::string target = inc.target;
            if (target.find('/') == std::string::npos)
                target = (fs::path(file).parent_path() / target).generic_string();
            const Library* used = libraryOf(target);
            const std::string where = file + ":" + std::to_string(inc.line) + " includes \"" + inc.target + "\"";
            if (!used) {
                ADD_FAILURE() << where << ", which is no library of the product";
                continue;
            }
            if (used == own) continue;
            const bool allowed = std::find(own->mayUse.begin(), own->mayUse.end(), used->folder) != own->mayUse.end();
            EXPECT_TRUE(allowed) << where << ": " << own->folder << " may not use " << used->folder;
        }
    }
}

// The table itself points one way: no library may use one that (directly or
// through others) uses it.
TEST(Layers, TheTableHasNoCycle) {
    const auto& table = libraries();
    const auto find = [&](const std::string& folder) {
        return std::find_if(table.begin(), table.end(), [&](const Library& l) { return l.folder == folder; });
    };
    for (const Library& start : table) {
        std::vector<std::string> stack(start.mayUse.begin(), start.mayUse.end());
        std::vector<std::string> seen;
        while (!stack.empty()) {
            const std::string next = stack.back();
            stack.pop_back();
            ASSERT_NE(next, start.folder) << start.folder << " reaches itself";
            if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
            seen.push_back(next);
            const auto it = find(next);
            ASSERT_NE(it, table.end()) << start.folder << " uses unknown " << next;
            stack.insert(stack.end(), it->mayUse.begin(), it->mayUse.end());
        }
    }
}
