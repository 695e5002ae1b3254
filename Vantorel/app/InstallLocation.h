#pragma once

namespace vantorel {

// Where the application runs from. A Linux installation is placed by the package manager, so there
// is no copy to move: every location counts as installed and the launch check asks nothing.
struct InstallLocation {
    enum class Kind { movable, onReadOnlyVolume, installed, developmentBuild, translocated };
    static Kind classify() { return Kind::installed; }
    // True only when the user agreed to a move; never here.
    static bool checkAtLaunch();
};

// Camera and microphone need no up-front permission on Linux: the priming is recorded as done so
// it is never asked.
struct CapturePermissions {
    static constexpr const char* kPrimedSetting = "capturePermissionsPrimed";
    static void primeOnce();
};

} // namespace vantorel
