#pragma once

namespace vantorel {

// The start-up and shutdown steps of logging, diagnostics and updates, in the order the
// application calls them.

// Right after the QApplication exists: starts the update checker, captures standard output and
// error into the log, installs the crash sentinel and then the core library's hooks. Once.
void installDiagnosticsAtLaunch();

// Routes the core library's events into the log and its notices into error toasts.
void installCoreLogHooks();

// When launching has finished: the What's New launch check, and held update prompts brought up
// whenever the application becomes active.
void diagnosticsDidFinishLaunching(bool relaunching = false);

// At normal termination, after saves are flushed and databases closed.
void diagnosticsWillTerminate();

} // namespace vantorel
