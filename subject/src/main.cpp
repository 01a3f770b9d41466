// velmora-subject MODEL INPUT OUTPUT
//
// Reads the square picture INPUT, runs the subject model MODEL on it and
// writes the subject's probability as a 16-bit grey PNG of the same size to
// OUTPUT. On failure prints "오류: " and the reason on standard error, writes
// nothing and exits with status 1; wrong usage exits with status 2.
#include <cstdio>
#include <filesystem>
#include <string>

#include "subject/src/LargePages.h"
#include "subject/src/PngFiles.h"
#include "subject/src/SubjectNetwork.h"

using namespace velmora::subject;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "오류: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-subject MODEL INPUT OUTPUT\n");
        return 2;
    }
    restartWithLargePages(argv);
    const std::string model = argv[1], input = argv[2], output = argv[3];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model, ec)) return fail("배경 지우기 모델 파일이 없어요.");

    const cv::Mat picture = readPicture(input);
    if (picture.empty() || picture.rows != picture.cols) return fail("배경 지우기에 넘긴 그림을 읽을 수 없어요.");

    auto loaded = SubjectNetwork::load(model);
    if (auto* failure = std::get_if<Failure>(&loaded)) return fail(failure->message);
    auto result = std::get<SubjectNetwork>(loaded).run(picture);
    if (auto* failure = std::get_if<Failure>(&result)) return fail(failure->message);

    cv::Mat probability = std::get<cv::Mat>(result), mask;
    probability.convertTo(mask, CV_16U, 65535.0);
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::string partial = output + ".part.png";
    if (!writeGrey16(mask, partial)) {
        std::filesystem::remove(partial, ec);
        return fail("배경 지우기 결과를 저장할 수 없어요.");
    }
    std::filesystem::rename(partial, output, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return fail("배경 지우기 결과를 저장할 수 없어요.");
    }
    return 0;
}
