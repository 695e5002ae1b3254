#pragma once

#include <cstdio>
#include <optional>

namespace vantorel {

// What the command line is answered before any window can open: "--help" and "--version" print
// their text and end the run, and a run with no display to show windows on ends with one line
// saying so, instead of the toolkit aborting. Empty: go on with the launch.
struct CommandLine {
    static std::optional<int> answerBeforeLaunch(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
};

} // namespace vantorel
