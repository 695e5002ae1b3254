/*
 * Builds the File menu of a shell window and connects its entries to the file picker, the window
 * and the application's quit. The window is the context of each connection, so they end when it is
 * destroyed.
 */
#include "app/AppMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/AppDelegate.h"
#include "app/ShellMenuActions.h"
#include "services/AppLanguage.h"

namespace vantorel {

void installShellMenus(QMenuBar* bar, QWidget* window) {
    QMenu* file = bar->addMenu(AppLanguage::string("File"));
    QAction* open = file->addAction(AppLanguage::string("Open Analysis…"));
    open->setShortcut(QKeySequence::Open);
    QObject::connect(open, &QAction::triggered, window, [window] { ShellMenuActions::openAnalysisPicker(window); });
    file->addSeparator();
    QAction* close = file->addAction(AppLanguage::string("Close Window"));
    close->setShortcut(QKeySequence::Close);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    QAction* quit = file->addAction(AppLanguage::string("Quit Vantorel"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Goes through requestQuit instead of ending the event loop directly, so that the quit
    // questions are asked.
    QObject::connect(quit, &QAction::triggered, window, [] { AppDelegate::requestQuit(); });
}

} // namespace vantorel
