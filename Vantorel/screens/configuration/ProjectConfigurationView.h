#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace vantorel {

class ProjectConfigurationModel;
class WizardState;

// The configuration sheet of an open analysis: one card per game with its videos, footage
// warnings and edits, "Add Game", and the import sheet. The model does the work; this shows it.
class ProjectConfigurationView : public QDialog {
    Q_OBJECT
public:
    ProjectConfigurationView(ProjectConfigurationModel& model, const std::string& projectName, QWidget* parent = nullptr);
    ~ProjectConfigurationView() override;

private:
    void rebuild();
    QWidget* gameCard(size_t index);
    void openImportSheet(const std::string& gameId);
    void showToast(const QString& text, const QString& color);
    bool confirm(const QString& title, const QString& message);

    ProjectConfigurationModel& model_;
    std::unique_ptr<WizardState> importWizard_;
    std::set<std::string> expanded_;
    QVBoxLayout* cards_;
    QLabel* toast_;
    int toastGeneration_ = 0;
};

} // namespace vantorel
