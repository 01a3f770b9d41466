/*
 * Checks that cmyk_file_kind gives Jpeg only when the path ends in .jpg or .jpeg, in any letter
 * case, and Tiff otherwise, including for a trailing space, a directory named .jpg, a bare name
 * and the empty path.
 */
#include <gtest/gtest.h>

#include "velink/src/OutputKind.h"

namespace velink {
namespace {

TEST(CmykFileKind, JpegOnlyForJpgOrJpegEndingsInAnyCase) {
    using codecs::FileKind;
    const struct {
        const char* path;
        FileKind kind;
    } cases[] = {
        {"out.jpg", FileKind::Jpeg},     {"out.JPEG", FileKind::Jpeg}, {"/a/b/사진.Jpg", FileKind::Jpeg},
        {".jpeg", FileKind::Jpeg},       {"out.jPeG", FileKind::Jpeg}, {"out.jpg.tif", FileKind::Tiff},
        {"out.png", FileKind::Tiff},     {"out", FileKind::Tiff},      {"jpg", FileKind::Tiff},
        {"out.jpe", FileKind::Tiff},     {"out.jpg ", FileKind::Tiff}, {"", FileKind::Tiff},
        {"dir.jpg/out", FileKind::Tiff},
    };
    // Streaming the path into the failure message names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(cmyk_file_kind(c.path), c.kind) << c.path;
}

}  // namespace
}  // namespace velink
