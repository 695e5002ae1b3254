#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace vantorel {

class AnalysisDetailsStep;
class ImportVideosStep;
class NavigationState;
class TemplateRosterStep;
class WizardState;

// The create-analysis wizard: three steps, the footer's navigation, a progress overlay while the
// analysis is written, and the outcome. In a project window it opens the new analysis itself; the
// Welcome window passes `onCreated` instead.
class CreateAnalysisWizardView : public QWidget {
    Q_OBJECT
public:
    CreateAnalysisWizardView(NavigationState* navigation, std::function<void(const std::string&)> onCreated,
                             QWidget* parent = nullptr);
    ~CreateAnalysisWizardView() override;

    WizardState& state() const { return *state_; }
    bool isCreatingProject() const { return isCreatingProject_; } // for tests
    QWidget* stepIndicators() const { return indicators_; } // for tests
    void handleCreateProject();

    // Shows the outcome dialogs; a message box by default. Returns the index of the button pressed.
    static std::function<int(QWidget*, const QString& title, const QString& message, const QStringList& buttons,
                             bool error)> showModal;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void goBack();
    void created(const std::string& projectId);

    NavigationState* navigation_;
    std::function<void(const std::string&)> onCreated_;
    WizardState* state_;
    bool isCreatingProject_ = false;
    QWidget* indicators_;
    QStackedWidget* steps_;
    QScrollArea* scroll_;
    int shownStep_ = 0;
    AnalysisDetailsStep* details_;
    ImportVideosStep* videos_;
    TemplateRosterStep* template_ = nullptr;
    QPushButton* next_;
    QPushButton* create_;
    QWidget* overlay_;
    QProgressBar* progress_;
    QLabel* status_;
    QLabel* percent_;
};

} // namespace vantorel
