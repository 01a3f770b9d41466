#include "subject/src/PngFiles.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace velmora::subject {

namespace {

struct ImageReader {
    png_image image{};
    ImageReader() { image.version = PNG_IMAGE_VERSION; }
    ~ImageReader() { png_image_free(&image); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Refuses pictures larger than any the application sends (it sends the
// model's square) before libpng allocates anything for them.
constexpr png_uint_32 kMaxSide = 8192;

}  // namespace

cv::Mat readPicture(const std::string& path) {
    ImageReader reader;
    if (!png_image_begin_read_from_file(&reader.image, path.c_str())) return {};
    if (reader.image.width == 0 || reader.image.height == 0 || reader.image.width > kMaxSide ||
        reader.image.height > kMaxSide)
        return {};
    reader.image.format = PNG_FORMAT_BGR;
    cv::Mat bgr(int(reader.image.height), int(reader.image.width), CV_8UC3);
    const png_color black{0, 0, 0};
    if (!png_image_finish_read(&reader.image, &black, bgr.data, png_int_32(bgr.step), nullptr)) return {};
    return bgr;
}

bool writeGrey16(const cv::Mat& values, const std::string& path) {
    CV_Assert(values.type() == CV_16U && values.isContinuous());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports its errors by longjmp; nothing with a destructor is
    // created between here and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(values.cols), png_uint_32(values.rows), 16, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_swap(png);  // PNG stores 16-bit samples big-endian
    for (int y = 0; y < values.rows; ++y) png_write_row(png, values.ptr<png_byte>(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    const bool written = !std::ferror(file.get());
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace velmora::subject
