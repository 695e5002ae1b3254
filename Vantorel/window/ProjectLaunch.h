#pragma once

#include <QStringList>

namespace vantorel {

// The project side of start-up, in order: the day's backup of the application databases and the
// legacy-data report (on a worker thread: a large database must not hold up the first window),
// then the conversion of legacy bundles in the projects folder.
void runProjectLaunchSteps();

// The documents a launch was given on its command line (options left out).
QStringList documentsFromArguments(const QStringList& arguments);

// Documents that arrived from outside: to the active project window, else through the Welcome
// window (queued until a window can open them).
void routeOpenedDocuments(const QStringList& files);

} // namespace vantorel
