#include "support/ProcessGroup.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

void leadOwnProcessGroup() noexcept { ::setpgid(0, 0); }

void signalProcessGroup(long long leader, int signal) noexcept {
    if (leader > 0) ::kill(-static_cast<pid_t>(leader), signal);
}

int signalMarkedProcesses(const std::string& marker, int signal) {
    int signalled = 0;
    std::error_code error;
    const pid_t self = ::getpid();
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        struct stat info{};
        if (pid == self || ::stat(it->path().c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;
        std::ifstream in(it->path() / "environ", std::ios::binary);
        const std::string environ{std::istreambuf_iterator<char>(in), {}};
        // Entries end with NUL each: the marker must be a whole one.
        for (size_t at = environ.find(marker); at != std::string::npos; at = environ.find(marker, at + 1)) {
            const bool starts = at == 0 || environ[at - 1] == '\0';
            const bool ends = at + marker.size() == environ.size() || environ[at + marker.size()] == '\0';
            if (starts && ends) {
                if (::kill(pid, signal) == 0) ++signalled;
                break;
            }
        }
    }
    return signalled;
}

} // namespace vantorel
