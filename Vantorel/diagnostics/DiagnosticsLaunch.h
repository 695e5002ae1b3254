#pragma once

namespace vantorel {

// The start-up and shutdown steps of logging, diagnostics and updates, in the order the
// application calls them.

// Routes the core library's events into the log and its notices into error toasts.
void installCoreLogHooks();

// When launching has finished: the What's New launch check, and held update prompts brought up
// whenever the application becomes active.
void diagnosticsDidFinishLaunching(bool relaunching = false);

// At normal termination, after saves are flushed and databases closed.
void diagnosticsWillTerminate();

} // namespace vantorel
