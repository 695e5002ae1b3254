#pragma once

#include <QDialog>
#include <QPointer>

#include "app/settings/SettingsPresentation.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

// The settings: a window of fixed size over the window that opened it, with a sidebar of four
// tabs. Every control stores its preference at once; there is no Save.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 650;

    SettingsWindow(QWidget* owner, SettingsPresentation* presentation, bool offersClearAllData);

    // Shows a tab, built anew so its own state starts over.
    void selectTab(SettingsTab tab);
    SettingsTab selectedTab() const { return selected_; } // for tests
    QWidget* tabContent() const { return content_; } // for tests

private:
    void restyle();
    void styleTabs();

    QPointer<SettingsPresentation> presentation_;
    bool offersClearAllData_;
    SettingsTab selected_ = SettingsTab::general;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<QPushButton*> tabButtons_;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace vantorel
