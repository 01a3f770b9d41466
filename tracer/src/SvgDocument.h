#pragma once

#include <cstdint>
#include <string>

namespace vtracer {

class SvgDocument {
public:
    SvgDocument(int width, int height);

    void addPath(uint8_t r, uint8_t g, uint8_t b, const std::string& pathData);
    std::string finish() const;
    int pathCount() const { return paths_; }

private:
    std::string body_;
    int width_;
    int height_;
    int paths_ = 0;
};

// Writes the whole file or nothing: a temporary file beside the target is
// renamed over it once complete.
bool writeFileAtomically(const std::string& path, const std::string& contents, std::string& error);

}  // namespace vtracer
