#include "app/WelcomeWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

WelcomeWindow::WelcomeWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("welcome");
    setWindowTitle("Welcome to Vantorel");
    resize(960, 640);

    auto* title = new QLabel("Vantorel", this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* subtitle = new QLabel("Basketball video analysis", this);
    subtitle->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch();
}

} // namespace vantorel
