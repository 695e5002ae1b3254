#include "support/ProcessGroup.h"

#include <signal.h>
#include <unistd.h>

namespace vantorel {

void leadOwnProcessGroup() noexcept { ::setpgid(0, 0); }

void signalProcessGroup(long long leader, int signal) noexcept {
    if (leader > 0) ::kill(-static_cast<pid_t>(leader), signal);
}

} // namespace vantorel
