// Entry point of every benchmark program: an offscreen application with private settings, then
// the benchmarks, then what the benchmark files asked to release before the application goes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "BenchApplication.h"
#include "platform/media/FreedMemory.h"

int main(int argc, char** argv) {
    // The allocator set up as the application's start sets it, before any thread starts.
    vantorel::FreedMemory::limitAllocatorArenas();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // settings and keymaps never touch the user's own
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& step : vantorel::bench::shutdownSteps()) step();
    return 0;
}
