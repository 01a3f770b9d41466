/*
 * Tests Vectorizer, which runs the bundled vtracer and checks the SVG it writes. arguments() is
 * checked as a pure mapping from colour mode and detail level to a fixed flag list. The runs use
 * FakeBundle scripts named vtracer that record their arguments or misbehave, to check that the
 * written file is examined and that failures turn into AppError values. pathCount is tested on its
 * own against hand-written files.
 */
#include "FakeBundle.h"
#include "ThrownAppError.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/Vectorizer.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace velmora;

namespace {

TEST(Vectorizer, CommandLineCarriesTheDetailTable) {
    struct Case {
        VectorColor color;
        VectorDetail detail;
        QStringList tail;
    };
    // Finer detail raises the colour precision and lowers the speckle filter and the gradient
    // step: simple is 4/12/40 and fine is 7/2/10. The colour choice only sets the colormode word.
    const Case cases[] = {
        {VectorColor::color,
         VectorDetail::simple,
         {"color", "--color_precision", "4", "--filter_speckle", "12", "--gradient_step", "40"}},
        {VectorColor::color,
         VectorDetail::normal,
         {"color", "--color_precision", "6", "--filter_speckle", "6", "--gradient_step", "20"}},
        {VectorColor::bw,
         VectorDetail::fine,
         {"bw", "--color_precision", "7", "--filter_speckle", "2", "--gradient_step", "10"}},
    };
    for (const Case& c : cases) {
        const QStringList args =
            Vectorizer::arguments(QStringLiteral("/a/in.png"), QStringLiteral("/b/out.svg"), c.color, c.detail);
        // Every command line starts with input, output and spline mode, whatever the options.
        EXPECT_EQ(args,
                  QStringList({"-i", "/a/in.png", "-o", "/b/out.svg", "--mode", "spline", "--colormode"}) + c.tail);
    }
}

TEST(Vectorizer, RunsTheTracerAndChecksItsOutput) {
    FakeBundle bundle;
    // The tracer's chatter on both streams must not matter.
    bundle.addScript(QStringLiteral("vtracer"), "printf '%s\\n' \"$@\" > args.txt\necho chatter\necho warn >&2\n"
                                                "echo '<svg><path d=\"M0 0\"/></svg>' > \"$4\"");
    // The input is never created because the script ignores it; only the arguments and the output
    // are checked.
    const QString in = bundle.file(QStringLiteral("logo.png"));
    const QString out = bundle.file(QStringLiteral("logo 벡터.svg"));
    Vectorizer::vectorize(in, out, VectorColor::bw, VectorDetail::fine);
    EXPECT_EQ(Vectorizer::pathCount(out), 1);
    QFile args(bundle.file(QStringLiteral("bin/args.txt")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The recorded arguments must match arguments() exactly, including the output path with a
    // space and Korean, which arrives as one argument.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
              Vectorizer::arguments(in, out, VectorColor::bw, VectorDetail::fine));
}

TEST(Vectorizer, Failures) {
    struct Case {
        const char* what;
        const char* script;
        AppError expected;
    };
    // A missing tool or a nonzero exit names the executable, vtracer. A zero exit with no file,
    // with non-SVG content or with an SVG cut short names the tool as VTracer.
    const Case cases[] = {
        {"missing", nullptr, AppError::toolMissing(QStringLiteral("vtracer"))},
        {"exit status 1", "exit 1", AppError::toolFailed(QStringLiteral("vtracer"))},
        {"exit 0 without output", "true", AppError::toolFailed(QStringLiteral("VTracer"))},
        {"exit 0 with something else", "echo '<html><path/></html>' > \"$4\"",
         AppError::toolFailed(QStringLiteral("VTracer"))},
        {"exit 0 with an SVG cut short", "printf '<svg><path d=\"M0 0\"/><pa' > \"$4\"",
         AppError::toolFailed(QStringLiteral("VTracer"))},
    };
    for (const Case& c : cases) {
        FakeBundle bundle;
        if (c.script) bundle.addScript(QStringLiteral("vtracer"), c.script);
        EXPECT_EQ(appErrorOf([&] {
                      Vectorizer::vectorize(bundle.file("in.png"), bundle.file("out.svg"), VectorColor::color,
                                            VectorDetail::normal);
                  }),
                  c.expected)
            << c.what;
    }
}

TEST(Vectorizer, PathCount) {
    struct Case {
        const char* what;
        std::optional<QByteArray> content;  // nullopt: no file
        int count;
    };
    // Any element whose name begins with "path" counts, so "<pathology/><path/>" gives 2. Case
    // matters and polygons do not count. Content that is not valid UTF-8, an empty file or a
    // missing file gives 0.
    const Case cases[] = {
        {"three paths and a polygon",
         QByteArray("<svg><path d='a'/><polygon points='1'/><path d='b'/>\n<path d='c'/></svg>"), 3},
        {"longer element names count too", QByteArray("<pathology/><path/>"), 2},
        {"case-sensitive", QByteArray("<PATH/><Path/>"), 0},
        {"Korean text around it", QByteArray("<svg><!-- 로고 --><path/></svg>"), 1},
        {"not UTF-8", QByteArray("<path/>\xFF<path/>"), 0},
        {"empty", QByteArray(), 0},
        {"missing", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Each case has its own directory, so in the "missing" case there really is no file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.svg"));
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.content);
        }
        EXPECT_EQ(Vectorizer::pathCount(path), c.count) << c.what;
    }
}

}  // namespace
