#include <algorithm>
#include <fstream>
#include <mutex>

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
        std::ofstream(python) << "#!/bin/sh\nshift\nexec /bin/sh \"$@\"\n";
        fs::permissions(python, fs::perms::owner_all);
    }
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
    EXPECT_EQ(EngineProcess::lines("x\u2028y\u2029z\u0085w  "), (std::vector<std::string>{"x", "y", "z", "w  "}));
    EXPECT_TRUE(EngineProcess::lines("\n\r\n").empty());
}

TEST(EngineProcess, TheErrorMessageIsTheLastErrorLineOfStderrThenStdout) {
    struct Case {
        const char* out;
        const char* err;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"ERROR: from out", "ERROR: first\nERROR:\tsecond \n", "second"},
        {"ERROR: a\nERROR: from out\n", "warning only", "from out"},
        {"", "ERROR:", ""},
        {" ERROR: indented", "error: lower", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ((EngineProcess::Output{false, c.out, c.err}.errorMessage()), c.message) << c.err;
}

TEST(EngineProcess, RunsTheScriptWithItsEnvironmentAndStreamsItsLines) {
    FakeEngine engine;
    engine.script("env.py", "echo \"home=$RF_HOME x=$VANTOREL_X arg=$1 dir=$(pwd)\"\n");
    auto run = engine.run("env.py", {}, {"--video"});
    EXPECT_TRUE(run.output.ok);
    EXPECT_EQ(run.launches, 1);
    EXPECT_EQ(run.output.stdoutText, "home= x= arg=--video dir=" + engine.folder.string() + "\n");

    fs::create_directories(engine.folder / "models");
    std::ofstream(engine.folder / "models/rf-detr-small.pth") << "weights";
    run = engine.run("env.py", {{"RF_HOME", "/elsewhere"}, {"VANTOREL_X", "1"}});
    EXPECT_EQ(run.output.stdoutText.substr(0, run.output.stdoutText.find(" arg")),
              "home=" + (engine.folder / "models").string() + " x=1");

    engine.script("fail.py", "printf 'one\\r\\ntwo\\n\\n'\necho 'ERROR: no court found' >&2\nexit 3\n");
    run = engine.run("fail.py");
    EXPECT_FALSE(run.output.ok);
    EXPECT_EQ(run.output.stdoutText, "one\r\ntwo\n\n");
    EXPECT_EQ(run.output.errorMessage(), "no court found");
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
    EXPECT_EQ(run.output.errorMessage(), "analysis engine couldn't start");
    EXPECT_EQ(run.launches, 0);
    EXPECT_TRUE(run.lines.empty());
}
