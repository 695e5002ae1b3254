/*
 * Runs small shell scripts in place of the analysis engine to check how its output, errors, limits
 * and ending are handled. FakeEngine lays out the folder that EngineProcess expects, and run()
 * collects the launch count, the streamed lines and the final output. Line splitting, error
 * messages and streams are also tested directly, without a process. The last test starts helpers
 * that write their process id to a file, and then watches /proc until they are gone, so it depends
 * on Linux.
 */
#include <algorithm>
#include <fstream>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engines/assistant/EngineProcess.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// An engine folder whose interpreter is a shell that runs the "script" as shell commands.
struct FakeEngine {
    test::TempDir dir;
    fs::path folder = dir / "engine";

    FakeEngine() {
        fs::create_directories(folder / ".venv/bin");
        const fs::path python = folder / ".venv/bin/python";
        // The first argument is dropped by shift, and the shell then runs the next one as a script
        // with the rest as its arguments. Because of exec the process id stays the same, so the id
        // handed to the launch callback is that of the running script.
        std::ofstream(python) << "#!/bin/sh\nshift\nexec /bin/sh \"$@\"\n";
        // A file written through a stream has no execute permission, so without this the
        // interpreter could not be started.
        fs::permissions(python, fs::perms::owner_all);
    }
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before a run begins.
    void script(const std::string& name, const std::string& body) { std::ofstream(folder / name) << body; }

    struct Run {
        EngineProcess::Output output;
        std::vector<std::string> lines;
        int launches = 0;
    };
    Run run(const std::string& name, std::map<std::string, std::string> environment = {},
            std::vector<std::string> arguments = {}) {
        Run result;
        std::mutex lock;
        auto future = EngineProcess::run(
            folder.string(), name, arguments, environment, [&](long long) { ++result.launches; },
            [&](const std::string& line) {
                // Lines may arrive on other threads than the test's, so adding to the vector is
                // guarded. It is read only after result() has returned.
                std::lock_guard guard(lock);
                result.lines.push_back(line);
            });
        result.output = future.result();
        return result;
    }
};

} // namespace

TEST(EngineProcess, LinesSplitAtEveryBreakAndDropEmptyOnes) {
    EXPECT_EQ(EngineProcess::lines("a\r\nb\n\nc\rd\ve\ff"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    // The Unicode line and paragraph separators and the next-line character break lines too, while
    // trailing spaces belong to the line and stay.
    EXPECT_EQ(EngineProcess::lines("x\u2028y\u2029z\u0085w  "), (std::vector<std::string>{"x", "y", "z", "w  "}));
    EXPECT_TRUE(EngineProcess::lines("\n\r\n").empty());
}

TEST(EngineProcess, TheErrorMessageIsTheLastErrorLineOfStderrThenStdout) {
    struct Case {
        const char* out;
        const char* err;
        std::optional<std::string> message;
    };
    // An error on stderr wins even when stdout has one, and the last of several counts. A bare
    // "ERROR:" gives an empty message, which differs from none at all; an indented or lower-case
    // prefix does not count.
    const Case cases[] = {
        {"ERROR: from out", "ERROR: first\nERROR:\tsecond \n", "second"},
        {"ERROR: a\nERROR: from out\n", "warning only", "from out"},
        {"", "ERROR:", ""},
        {" ERROR: indented", "error: lower", std::nullopt},
        // A terminal's controls in the engine's words never reach the screen.
        {"", "ERROR: \x1b[31mno\x07 court\x1b[0m\x7f", "[31mno court[0m"},
    };
    for (const auto& c : cases) EXPECT_EQ((EngineProcess::Output{false, c.out, c.err}.errorMessage()), c.message) << c.err;
    // The length is given because a plain literal would end at the NUL: seven characters of
    // prefix, then a, the NUL and b make ten.
    const std::string withNul("ERROR: a\0b", 10);
    EXPECT_EQ((EngineProcess::Output{false, "", withNul}.errorMessage()), "ab");
}

TEST(EngineProcess, RunsTheScriptWithItsEnvironmentAndStreamsItsLines) {
    FakeEngine engine;
    engine.script("env.py", "echo \"home=$RF_HOME x=$VANTOREL_X arg=$1 dir=$(pwd)\"\n");
    // There is no models folder yet, so home is expected to be empty.
    auto run = engine.run("env.py", {}, {"--video"});
    EXPECT_TRUE(run.output.ok);
    EXPECT_EQ(run.launches, 1);
    EXPECT_EQ(run.output.stdoutText, "home= x= arg=--video dir=" + engine.folder.string() + "\n");

    fs::create_directories(engine.folder / "models");
    // With the weights in place, the engine's own models folder must win over the RF_HOME the
    // caller passes, while VANTOREL_X goes through unchanged.
    std::ofstream(engine.folder / "models/rf-detr-small.pth") << "weights";
    run = engine.run("env.py", {{"RF_HOME", "/elsewhere"}, {"VANTOREL_X", "1"}});
    EXPECT_EQ(run.output.stdoutText.substr(0, run.output.stdoutText.find(" arg")),
              "home=" + (engine.folder / "models").string() + " x=1");

    // The kept text must hold the bytes as written, including CR LF and the blank line, whereas
    // the streamed lines lose both. Exit code 3 is what makes the run not ok.
    engine.script("fail.py", "printf 'one\\r\\ntwo\\n\\n'\necho 'ERROR: no court found' >&2\nexit 3\n");
    run = engine.run("fail.py");
    EXPECT_FALSE(run.output.ok);
    EXPECT_EQ(run.output.stdoutText, "one\r\ntwo\n\n");
    EXPECT_EQ(run.output.errorMessage(), "no court found");
    // One line comes from stderr and two from stdout, and their order relative to each other is
    // not fixed.
    std::sort(run.lines.begin(), run.lines.end());
    EXPECT_EQ(run.lines, (std::vector<std::string>{"ERROR: no court found", "one", "two"}));
}

TEST(EngineProcess, AMissingInterpreterFailsWithoutCallingBack) {
    FakeEngine engine;
    fs::remove(engine.folder / ".venv/bin/python");
    const auto run = engine.run("analyze_game.py");
    EXPECT_FALSE(run.output.ok);
    EXPECT_EQ(run.output.stdoutText, "");
    EXPECT_EQ(run.output.stderrText, EngineProcess::kLaunchFailed);
    // The message is drawn from the same text placed in stderrText, so a failed launch reads like
    // any other engine error.
    EXPECT_EQ(run.output.errorMessage(), "analysis engine couldn't start");
    EXPECT_EQ(run.launches, 0);
    EXPECT_TRUE(run.lines.empty());
}

namespace {

// Whether the process is gone: no longer there, or only a zombie waiting for its parent.
bool hasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The state letter follows the name in brackets, and a name may itself hold a bracket, so the
    // last one is searched. In "42 (sleep) Z" it is at index 9 and the state at 11. Empty text
    // means there was no entry to read.
    const auto close = text.rfind(')');
    return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    // A steady clock keeps the limit right even if the system time is changed. A process that has
    // already ended returns true without sleeping.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!hasEnded(pid)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t pidIn(const fs::path& file) {
    std::ifstream in(file);
    // Stays 0 when the file is missing or still empty, which callers can use as "not written yet".
    pid_t pid = 0;
    in >> pid;
    return pid;
}

} // namespace

TEST(EngineProcess, StreamsJoinWhatChunksCutAndKeepTheirBounds) {
    const std::string euro = "\u20ac";
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        EngineProcess::Limits limits;
        std::vector<std::string> lines;
        std::string text;
    };
    EngineProcess::Limits small;
    small.lineBytes = 7;
    // Left large so that only the line limit can cut anything in the case that uses it.
    small.keptBytes = 1 << 20;
    EngineProcess::Limits keepLittle;
    // Three lines of five bytes make 15. The last two would still need ten, more than eight, so
    // only "3333" and its break are kept, though all three lines are still handed out.
    keepLittle.keptBytes = 8;
    // Each chunk stands for one read from a pipe. The literal holding the last euro byte is split
    // before the b, because b is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"a character cut in two", {"a\xe2\x82", "\xac" "b\n"}, {}, {"a" + euro + "b"}, "a" + euro + "b\n"},
        {"a line cut between writes", {"PROGRESS ", "5\n", "x"}, {}, {"PROGRESS 5", "x"}, "PROGRESS 5\nx"},
        {"CR LF across chunks", {"one\r", "\ntwo"}, {}, {"one", "two"}, "one\r\ntwo"},
        {"a break of three bytes cut", {"x\xe2\x80", "\xa8y"}, {}, {"x", "y"}, "x\xe2\x80\xa8y"},
        {"not UTF-8", {"\xff ok\n"}, {}, {"\xef\xbf\xbd ok"}, "\xef\xbf\xbd ok\n"},
        // Cut at seven bytes, inside the second euro sign: the whole sign goes.
        {"a long line", {"ab" + euro + euro + euro + "cdef\nnext\n"}, small, {"ab" + euro, "next"}, "ab" + euro + "\nnext\n"},
        {"earlier lines go first", {"1111\n2222\n3333\n"}, keepLittle, {"1111", "2222", "3333"}, "3333\n"},
    };
    for (const auto& c : cases) {
        // The last chunk is flagged as the end, which is what releases a final line without a
        // break, such as the lone "x".
        EngineProcess::Stream stream(c.limits);
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.chunks.size(); ++i)
            for (auto& line : stream.feed(c.chunks[i], i + 1 == c.chunks.size())) lines.push_back(std::move(line));
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(stream.text(), c.text) << c.name;
    }

    // Thirty megabytes of euro signs, fed in chunks that end inside characters, are all kept
    // up to the caps: nothing is dropped for a cut character.
    EngineProcess::Stream stream({});
    std::string chunk;
    for (int i = 0; i < 10000; ++i) chunk += euro;
    size_t lines = 0;
    // Every first feed stops one byte short of a whole euro sign and the second delivers that
    // byte. No break is sent, so the count stays at zero until the closing feed.
    for (int i = 0; i < 1000; ++i) lines += stream.feed(std::string_view(chunk).substr(0, chunk.size() - 1)).size(),
                                   lines += stream.feed(std::string_view(chunk).substr(chunk.size() - 1)).size();
    lines += stream.feed("\n", true).size();
    EXPECT_EQ(lines, 1u);
    // 1,048,576 divided by 3 gives 349,525 whole signs, or 1,048,575 bytes; the line break adds
    // the last one.
    EXPECT_EQ(stream.text().size(), (size_t(1) << 20) / 3 * 3 + 1) << "the line is cut at its cap, on a character";
}

TEST(EngineProcess, AHugeLineIsCutAndAnEndlessRunEndsWithEverythingItStarted) {
    FakeEngine engine;
    engine.script("huge.py", "head -c 20000000 /dev/zero | tr '\\0' x\necho\necho 'ERROR: after the line' >&2\n");
    auto run = engine.run("huge.py");
    EXPECT_TRUE(run.output.ok);
    // Each x is one byte, so the line fills its cap exactly and the break comes on top. The stderr
    // line after it shows that the oversized line did not stall the run.
    EXPECT_EQ(run.output.stdoutText.size(), (size_t(1) << 20) + 1);
    EXPECT_EQ(run.output.errorMessage(), "after the line");
    ASSERT_EQ(run.lines.size(), 2u);

    // A run past its time limit is ended with the helper it left in the background.
    engine.script("endless.py", "sleep 600 &\necho $! > helper.pid\necho started\nwait\n");
    EngineProcess::Limits limits;
    limits.time = std::chrono::milliseconds(1500);
    const auto timed = EngineProcess::run(engine.folder.string(), "endless.py", {}, {}, {}, {}, limits).result();
    EXPECT_FALSE(timed.ok);
    EXPECT_TRUE(timed.timedOut);
    // Seven characters are the "ERROR: " prefix, which errorMessage leaves out.
    EXPECT_EQ(timed.errorMessage(), std::string(EngineProcess::kTimedOut).substr(7));
    EXPECT_TRUE(endsWithin(pidIn(engine.folder / "helper.pid"), std::chrono::seconds(5)));

    // A helper that leaves the group and the session (setsid) and outlives the engine's own end.
    fs::remove(engine.folder / "helper.pid");
    // Its streams go to /dev/null so the helper does not hold the engine's pipes open after the
    // script exits. A background job of a non-interactive shell leads no process group, so setsid
    // keeps the id that was written to the file.
    engine.script("detached.py", "setsid sleep 600 </dev/null >/dev/null 2>&1 &\necho $! > helper.pid\n");
    EXPECT_TRUE(engine.run("detached.py").output.ok);
    EXPECT_TRUE(endsWithin(pidIn(engine.folder / "helper.pid"), std::chrono::seconds(5)));

    // Ending a run by the id it registered ends its helpers too.
    fs::remove(engine.folder / "helper.pid");
    // The old id file is gone by now; otherwise the thread could take the previous helper's id for
    // the new one and end the run too early.
    std::thread ender;
    const auto cancelled = EngineProcess::run(engine.folder.string(), "endless.py", {}, {},
                                              [&](long long pid) {
                                                  // The waiting is done on a separate thread so the
                                                  // launch callback can return and the run can go on
                                                  // to start its helper.
                                                  ender = std::thread([pid, &engine] {
                                                      // The helper's id written, not only its file made.
                                                      while (pidIn(engine.folder / "helper.pid") == 0)
                                                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                      EngineProcess::end(pid);
                                                  });
                                              })
                               .result();
    // The thread refers to the engine, so it must finish before the engine goes out of scope.
    ender.join();
    EXPECT_FALSE(cancelled.ok);
    // The same script ended on request must not be reported as a timeout, which is how the two
    // endings are told apart.
    EXPECT_FALSE(cancelled.timedOut);
    EXPECT_TRUE(endsWithin(pidIn(engine.folder / "helper.pid"), std::chrono::seconds(5)));
}
