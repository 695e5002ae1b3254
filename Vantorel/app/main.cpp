#include <QApplication>

#include "app/Application.h"

int main(int argc, char* argv[]) {
    vantorel::Application::configureIdentity();
    QApplication qtApp(argc, argv);
    vantorel::Application app;
    app.showWelcome();
    return qtApp.exec();
}
