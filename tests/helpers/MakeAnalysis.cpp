// Makes an empty analysis in a folder the way the create-analysis wizard does, and prints its
// bundle's path as the last line of its output: for checks that hand an analysis to the application from outside it
// (scripts/check-package.sh). `make_analysis <folder> <name>`; the analysis is registered in the
// HOME the helper runs with.
#include <QCoreApplication>

#include <cstdio>

#include "project/ProjectManager.h"
#include "services/AppContainer.h"

int main(int argc, char* argv[]) {
    QCoreApplication::setOrganizationName("Vantorel");
    QCoreApplication::setApplicationName("Vantorel");
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_analysis <folder> <name>\n");
        return 2;
    }
    vantorel::AppContainer::directory();
    const auto bundle = vantorel::ProjectManager::shared().createProject(argv[2], "Basketball", std::nullopt,
                                                                         std::nullopt, std::filesystem::path(argv[1]));
    if (!bundle) {
        std::fprintf(stderr, "make_analysis: %s\n", bundle.error().message("en").c_str());
        return 1;
    }
    std::printf("%s\n", bundle->bundlePath.c_str());
    return 0;
}
