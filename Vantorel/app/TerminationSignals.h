#pragma once

#include <functional>

namespace vantorel {

// SIGTERM, SIGINT and SIGHUP (the session ending, `kill`, Ctrl+C in a terminal) end the run the
// way the Quit command does, so pending saves are flushed and the databases closed: the handler
// only wakes the event loop, which calls `onSignal`.
struct TerminationSignals {
    static void install(std::function<void()> onSignal);
};

} // namespace vantorel
