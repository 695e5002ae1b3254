#include "app/CommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace vantorel {

namespace {

// Printed before the application's catalogues are in reach, so in English, as command-line
// usage texts are.
constexpr const char* kUsage =
    "Usage: vantorel [FILE|URL...]\n"
    "Vantorel, video analysis for basketball.\n"
    "\n"
    "Opens each FILE given: an analysis (.vantorel, .proj), a playlist (.vantorel-playlist)\n"
    "or a playbook (.vantorel-playbook); a vantorel: link completes an account sign-in.\n"
    "When Vantorel is already running, they go to the running one.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the version and exit\n";

// The options the toolkit takes itself (QGuiApplication, QApplication and the X11 platform), in
// their one-dash spelling; it also takes them with two dashes and a value after "=".
constexpr std::string_view kToolkitOptions[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qmljsdebugger", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-reverse", "-session", "-style", "-stylesheet", "-widgetcount",
    "-geometry", "-title", "-icon", "-display", "-name", "-visual", "-ncols", "-cmap", "-nograb", "-dograb",
    "-sync", "-testability", "-fn", "-font", "-bg", "-background", "-fg", "-foreground", "-btn", "-button",
    "-im", "-inputstyle"};

bool isToolkitOption(std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    argument = argument.substr(0, argument.find('='));
    return std::ranges::find(kToolkitOptions, argument) != std::end(kToolkitOptions);
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

std::optional<int> CommandLine::answerBeforeLaunch(int argc, const char* const argv[], std::FILE* out,
                                                   std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        // Everything after "--" is a file name, whatever it looks like.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "Vantorel %s\n", VANTOREL_VERSION);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        const std::string_view argument(argv[i]);
        if (argument.size() < 2 || argument.front() != '-' || isToolkitOption(argument)) continue;
        std::fprintf(err, "vantorel: unknown option '%s' (try 'vantorel --help')\n", argv[i]);
        return 2;
    }
    // A platform chosen by hand (offscreen, a VNC) needs no display of the desktop's.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fputs("vantorel: no display to show its windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", err);
        return 1;
    }
    return std::nullopt;
}

} // namespace vantorel
