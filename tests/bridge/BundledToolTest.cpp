/*
 * Tests for BundledTool::run against fake bundles whose bin folder holds small shell scripts. They
 * cover how a missing or unstartable executable is reported, and how the child's standard error
 * and output are split into lines for the callbacks. They also cover how arguments, working
 * directory and environment reach the child, and how cancellation, a throwing handler or the death
 * of the running process ends it. The helpers collect lines under a lock and poll kill(pid, 0) or
 * /proc with a deadline to judge whether a process has ended. The scripts echo their pids, and the
 * tests read /proc, so they depend on Linux.
 */
#include "FakeBundle.h"
#include "ThrownAppError.h"

#include "Velmora/Basics/AppError.h"
#include "Velmora/BundledTools/BundledTool.h"
#include "Velmora/platform/Cancellation.h"

#include <gtest/gtest.h>

#include <QFile>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

extern char** environ;

using namespace velmora;

namespace {

// Collects the lines of one stream; handlers may be called from any thread.
struct Lines {
    std::mutex lock;
    std::vector<QString> items;
    // The handler captures this, so the Lines object must outlive the run using it; the mutex
    // keeps pushes from the two stream readers from racing on the vector.
    BundledTool::LineHandler handler() {
        return [this](const QString& line) {
            std::lock_guard guard(lock);
            items.push_back(line);
        };
    }
};

bool processGone(pid_t pid) {
    // Signal 0 sends nothing and only probes the pid; it counts as gone only when the call fails
    // with ESRCH, so a permission error reads as still present.
    return ::kill(pid, 0) != 0 && errno == ESRCH;  // a zombie would still answer
}

// Gone, or dead and waiting for a parent that is not us to reap it (an
// orphan's new parent may take its time).
bool processEnded(pid_t pid) {
    // A missing /proc entry means the pid is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold ')' or spaces, so the state letter
    // is taken two bytes after the last ')'; Z is a zombie.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

bool within(std::chrono::seconds limit, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it gets one more look after each 20 ms sleep
    // even once the limit has passed.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t pidIn(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = f.readAll();
    // Returns 0 until the file ends with a newline, since a pid read while the echo is
    // half-written would be wrong.
    return text.endsWith('\n') ? pid_t(text.trimmed().toInt()) : 0;
}

TEST(BundledTool, MissingExecutableIsToolMissingWithItsName) {
    struct Case {
        const char* what;
        bool withBin;
        const char* fileName;
        mode_t mode;
    };
    const Case cases[] = {
        {"no bin folder", false, nullptr, 0},
        {"no such file", true, nullptr, 0},
        {"not executable", true, "tool", 0644},
        {"a folder", true, nullptr, 0},
    };
    // Each case gets a fresh bundle, and the script, when written, only touches bin/ran, so that
    // file's absence afterwards proves nothing was started.
    for (const Case& c : cases) {
        FakeBundle bundle(c.withBin);
        // The not-executable case writes the script with mode 0644, without any execute bit.
        if (c.fileName) bundle.addScript(QString::fromUtf8(c.fileName), "touch ran", c.mode);
        // A folder named like the tool must count as missing, not as something to run.
        if (std::string(c.what) == "a folder") QDir(bundle.bin()).mkdir(QStringLiteral("tool"));
        const AppError error = appErrorOf([] { BundledTool::run(QStringLiteral("tool"), {}); });
        EXPECT_EQ(error, AppError::toolMissing(QStringLiteral("tool"))) << c.what;
        EXPECT_EQ(error.description(), QStringLiteral("tool 실행 파일을 찾을 수 없어요.")) << c.what;
        EXPECT_FALSE(QFile::exists(bundle.file(QStringLiteral("bin/ran")))) << c.what;
    }
}

TEST(BundledTool, FileThatCannotBeStartedGivesThePlatformError) {
    FakeBundle bundle;
    bundle.addFile(QStringLiteral("broken"), "this is not a program\n");
    // A file in bin that is no program fails when started, and this surfaces as PlatformError
    // rather than as the tool-missing AppError.
    EXPECT_THROW(BundledTool::run(QStringLiteral("broken"), {}), PlatformError);
}

TEST(BundledTool, ErrorLineArrivesBeforeToolFailed) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("velink"), "echo '오류: 입력 파일이 없습니다' >&2\nexit 1");
    Lines errors;
    const AppError error = appErrorOf([&] { BundledTool::run(QStringLiteral("velink"), {}, errors.handler()); });
    EXPECT_EQ(error, AppError::toolFailed(QStringLiteral("velink")));
    EXPECT_EQ(error.description(), QStringLiteral("velink 처리 중 문제가 생겼어요."));
    // run delivers every error line to the handler before it throws toolFailed for the non-zero
    // exit.
    EXPECT_EQ(errors.items, std::vector<QString>{QStringLiteral("오류: 입력 파일이 없습니다")});
}

TEST(BundledTool, EndedBySignalIsToolFailed) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("crash"), "kill -SEGV $$");
    // A child ended by a signal has no exit code; run still reports it as toolFailed.
    EXPECT_EQ(appErrorOf([] { BundledTool::run(QStringLiteral("crash"), {}); }),
              AppError::toolFailed(QStringLiteral("crash")));
}

TEST(BundledTool, SplitsBothStreamsIntoLines) {
    FakeBundle bundle;
    // On standard output, CR LF and LF both end lines, the empty line between b and c is dropped,
    // and the final c arrives without a newline; on standard error, the form feed and the escaped
    // byte sequence also split lines.
    bundle.addScript(QStringLiteral("talk"), "printf 'a\\r\\nb\\n\\nc'\n"
                                             "printf 'x\\fy\\342\\200\\250z' >&2");
    Lines output;
    Lines errors;
    BundledTool::run(QStringLiteral("talk"), {}, errors.handler(), output.handler());
    EXPECT_EQ(output.items, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(errors.items, (std::vector<QString>{"x", "y", "z"}));
}

TEST(BundledTool, LineAndCharacterCutAcrossTwoWritesArriveWhole) {
    FakeBundle bundle;
    // "오류: 끝" with the first character cut after its second byte; the pause
    // makes the two portions arrive in separate reads.
    bundle.addScript(QStringLiteral("slow"), "printf '\\354\\230' >&2\nsleep 0.3\n"
                                             "printf '\\244\\353\\245\\230: \\353\\201\\235\\n마지막' >&2");
    Lines errors;
    BundledTool::run(QStringLiteral("slow"), {}, errors.handler());
    // The first character is decoded only once its remaining bytes arrive, and the unterminated
    // last line is still delivered at the end of the stream.
    EXPECT_EQ(errors.items, (std::vector<QString>{QStringLiteral("오류: 끝"), QStringLiteral("마지막")}));
}

TEST(BundledTool, WithoutOutputHandlerStandardOutputIsTheNullDevice) {
    FakeBundle bundle;
    // Far more than a pipe holds: with a pipe nobody reads this would hang.
    bundle.addScript(QStringLiteral("chatty"),
                     "target=$(readlink /proc/$$/fd/1)\necho \"$target\" >&2\nhead -c 1000000 /dev/zero");
    Lines errors;
    BundledTool::run(QStringLiteral("chatty"), {}, errors.handler());
    // The script prints where its standard output points; with no output handler that is
    // /dev/null.
    EXPECT_EQ(errors.items, std::vector<QString>{QStringLiteral("/dev/null")});
}

TEST(BundledTool, ManyLinesOnBothStreamsAllArriveInOrder) {
    FakeBundle bundle;
    // Tens of thousands of lines on each stream, more than a pipe buffer holds.
    bundle.addScript(QStringLiteral("flood"), "seq 1 50000\nseq 1 20000 >&2");
    Lines output;
    Lines errors;
    BundledTool::run(QStringLiteral("flood"), {}, errors.handler(), output.handler());
    ASSERT_EQ(output.items.size(), 50000u);
    ASSERT_EQ(errors.items.size(), 20000u);
    // Output is compared line by line with 1..50000 to catch lost or reordered lines; for standard
    // error the count and the last line are checked.
    for (std::size_t i = 0; i < output.items.size(); ++i) ASSERT_EQ(output.items[i], QString::number(i + 1));
    EXPECT_EQ(errors.items.back(), QStringLiteral("20000"));
}

TEST(BundledTool, ArgumentsWorkingDirectoryAndEnvironmentReachTheChild) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("echoargs"),
                     "pwd\necho \"$VELMORA_BRIDGE_MARK\"\nfor a in \"$@\"; do echo \"[$a]\"; done");
    ::setenv("VELMORA_BRIDGE_MARK", "inherited", 1);
    Lines output;
    // Each argument holds something a shell would expand, split or run: spaces and non-ASCII text,
    // $HOME, quotes, a semicolon command and an empty string. The script echoes each one back in
    // brackets, unchanged.
    const QStringList args = {QStringLiteral("/tmp/a folder/프로필.icc"), QStringLiteral("$HOME"),
                              QStringLiteral("'quoted' \"both\""), QStringLiteral("; touch hacked"), QString()};
    BundledTool::run(QStringLiteral("echoargs"), args, {}, output.handler());
    ::unsetenv("VELMORA_BRIDGE_MARK");
    // pwd must print the canonical bin folder, and the inherited variable proves the child gets
    // the caller's environment.
    const std::vector<QString> expected = {QDir(bundle.bin()).canonicalPath(),
                                           QStringLiteral("inherited"),
                                           QStringLiteral("[/tmp/a folder/프로필.icc]"),
                                           QStringLiteral("[$HOME]"),
                                           QStringLiteral("['quoted' \"both\"]"),
                                           QStringLiteral("[; touch hacked]"),
                                           QStringLiteral("[]")};
    EXPECT_EQ(output.items, expected);
    // bin/hacked must not exist: the semicolon argument stayed plain text.
    EXPECT_FALSE(QFile::exists(bundle.file(QStringLiteral("bin/hacked"))));
}

TEST(BundledTool, CancelledBeforeLaunchStartsNothing) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("tool"), "touch ran");
    std::stop_source source;
    source.request_stop();
    // With stop already requested, run throws Cancelled and the script never runs, as the absent
    // bin/ran shows.
    EXPECT_THROW(BundledTool::run(QStringLiteral("tool"), {}, {}, {}, source.get_token()), Cancelled);
    EXPECT_FALSE(QFile::exists(bundle.file(QStringLiteral("bin/ran"))));
}

TEST(BundledTool, MissingToolIsReportedEvenWhenAlreadyCancelled) {
    FakeBundle bundle;
    std::stop_source source;
    source.request_stop();
    // The tool's presence is checked before cancellation, so a stopped token still yields
    // toolMissing for an absent tool.
    EXPECT_EQ(appErrorOf([&] { BundledTool::run(QStringLiteral("nope"), {}, {}, {}, source.get_token()); }),
              AppError::toolMissing(QStringLiteral("nope")));
}

TEST(BundledTool, CancellingDuringTheRunTerminatesAndReapsTheChild) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("sleeper"), "echo $$\nexec sleep 30");
    std::stop_source source;
    std::mutex lock;
    pid_t pid = 0;
    // The stop comes from another thread, as a job's cancel button would.
    std::jthread canceller;
    // Records the pid echoed by the script, then requests stop from a new thread; the jthread
    // joins when canceller is reassigned or goes out of scope.
    const auto onOutput = [&](const QString& line) {
        std::lock_guard guard(lock);
        pid = line.toInt();
        canceller = std::jthread([&source] { source.request_stop(); });
    };
    // The child is ended before it exits with 0, so the result is toolFailed; the next test shows
    // a zero exit after the stop gives Cancelled instead.
    EXPECT_EQ(appErrorOf([&] { BundledTool::run(QStringLiteral("sleeper"), {}, {}, onOutput, source.get_token()); }),
              AppError::toolFailed(QStringLiteral("sleeper")));
    ASSERT_GT(pid, 0);
    // processGone rather than processEnded: run must also reap the child, or a zombie would still
    // answer.
    EXPECT_TRUE(processGone(pid));
}

TEST(BundledTool, CancelledRunThatStillExitsZeroThrowsCancelled) {
    FakeBundle bundle;
    // The script ignores SIGTERM and exits 0 after the stop request; that still counts as
    // Cancelled.
    bundle.addScript(QStringLiteral("stubborn"), "trap '' TERM\necho ready\nsleep 0.3\nexit 0");
    std::stop_source source;
    EXPECT_THROW(
        BundledTool::run(
            QStringLiteral("stubborn"), {}, {}, [&](const QString&) { source.request_stop(); }, source.get_token()),
        Cancelled);
}

TEST(BundledTool, ReturnsWhenTheChildEndsEvenIfAGrandchildKeepsItsPipes) {
    FakeBundle bundle;
    // The background sleep inherits both pipes, so end-of-stream never comes while it lives; run
    // has to return on the child's exit instead.
    bundle.addScript(QStringLiteral("forker"), "sleep 20 &\necho $!\necho done >&2");
    Lines output;
    Lines errors;
    BundledTool::run(QStringLiteral("forker"), {}, errors.handler(), output.handler());
    ASSERT_EQ(output.items.size(), 1u);
    const pid_t grandchild = output.items[0].toInt();
    EXPECT_EQ(errors.items, std::vector<QString>{QStringLiteral("done")});
    EXPECT_FALSE(processGone(grandchild));  // run() did not wait for it
    ::kill(grandchild, SIGKILL);
}

TEST(BundledTool, HandlerThatThrowsLeavesNoChildBehind) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("sleeper"), "echo $$\nexec sleep 30");
    pid_t pid = 0;
    // The handler's exception leaves run as the same runtime_error, and the child has been ended
    // and reaped by then.
    EXPECT_THROW(BundledTool::run(QStringLiteral("sleeper"), {}, {},
                                  [&](const QString& line) {
                                      pid = line.toInt();
                                      throw std::runtime_error("caller gave up");
                                  }),
                 std::runtime_error);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(processGone(pid));
}

// However the process that ran it ends, even by SIGKILL, the tool ends with
// it: it does not run on as an orphan writing its result.
TEST(BundledTool, ToolDiesWithTheProcessThatRanIt) {
    FakeBundle bundle;
    bundle.addScript(QStringLiteral("sleeper"), "echo $$ > pid.txt\nexec sleep 60");
    const QByteArray root = QFile::encodeName(bundle.root());
    // RUNNER_PROBE is a separate program given the bundle root and the tool name; the script
    // reports its pid through bin/pid.txt because the probe's output is not read.
    const char* argv[] = {RUNNER_PROBE, root.constData(), "sleeper", nullptr};
    pid_t probe = 0;
    ASSERT_EQ(::posix_spawn(&probe, RUNNER_PROBE, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    pid_t tool = 0;
    // Up to 20 s for the probe to start the tool and for the pid file to hold a whole line.
    const bool started = within(std::chrono::seconds(20), [&] {
        tool = pidIn(bundle.file(QStringLiteral("bin/pid.txt")));
        return tool > 0;
    });
    ::kill(probe, SIGKILL);
    int status = 0;
    ::waitpid(probe, &status, 0);
    // Asserted only after the probe is killed and reaped, so a failed start leaves no probe
    // running.
    ASSERT_TRUE(started);
    EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return processEnded(tool); }));
    // Kill a surviving tool so a failing run leaves no 60-second sleep behind.
    if (!processEnded(tool)) ::kill(tool, SIGKILL);
}

// A tool that ignores the request to end is killed after a grace period
// instead of holding the cancelled job for as long as it likes; what it
// started in its group ends with it.
TEST(BundledTool, CancellingEndsTheToolAndWhatItStarted) {
    struct Case {
        const char* what;
        const char* script;  // prints the pid to watch, then waits
    };
    // One tool ignores SIGTERM; the other leaves a background child whose pid it prints. In both
    // cases the printed pid must end.
    const Case cases[] = {
        {"ignores SIGTERM", "trap '' TERM\necho $$\nexec sleep 60"},
        {"a grandchild", "sleep 60 &\necho $!\nwait"},
    };
    for (const Case& c : cases) {
        FakeBundle bundle;
        bundle.addScript(QStringLiteral("tool"), c.script);
        std::stop_source source;
        pid_t watched = 0;
        std::jthread canceller;
        const auto onOutput = [&](const QString& line) {
            watched = line.toInt();
            canceller = std::jthread([&source] { source.request_stop(); });
        };
        const auto start = std::chrono::steady_clock::now();
        // Only the AppError type is checked; the 30 s bound is shorter than the 60 s sleep, so a
        // run that waited out the sleep fails.
        EXPECT_THROW(BundledTool::run(QStringLiteral("tool"), {}, {}, onOutput, source.get_token()), AppError)
            << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.what;
        ASSERT_GT(watched, 0) << c.what;
        EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return processEnded(watched); })) << c.what;
        if (!processEnded(watched)) ::kill(watched, SIGKILL);
    }
}

}  // namespace
