#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QDateTime>
#include <QDialog>

class QLineEdit;
class QVBoxLayout;

namespace vantorel {

class DismissableSheet;
class ImportVideosSheet;
class ProjectConfigurationModel;
class ToastContainer;
class ToastManager;
struct ThemeColors;

// The configuration sheet of an open analysis: one card per game with its videos, footage
// warnings and edits, "Add Game", and the import sheet. The model does the work; this shows it.
class ProjectConfigurationView : public QDialog {
    Q_OBJECT
public:
    ProjectConfigurationView(ProjectConfigurationModel& model, const std::string& projectName, QWidget* parent = nullptr);
    ~ProjectConfigurationView() override;

    // The add-videos action of a game's card: the import sheet for that game.
    void openImportSheet(const std::string& gameId);
    void openAddGameSheet();
    // "Done": closes now, or once a running import has handled its last file.
    void finish();

    DismissableSheet* importSheet() const { return importSheet_; } // for tests
    ToastManager& toasts() const { return *toasts_; }
    // The rename field of the game being renamed, when its card shows one.
    QLineEdit* renameField() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // The dialog's sections, built once by the constructor, and what it hears from the model.
    void buildHeader(QVBoxLayout* column, const std::string& projectName, const ThemeColors& c);
    void buildCards(QVBoxLayout* column, const ThemeColors& c);
    void buildFooter(QVBoxLayout* column, const ThemeColors& c);
    QWidget* addGameForm();
    void connectModel();
    void rebuild();
    QWidget* gameCard(size_t index);
    QWidget* headerRow(size_t index, QWidget* card);
    QWidget* arrangementMenu(const std::string& gameId, int videoCount, QWidget* parent);
    void requestDeleteGame(const std::string& gameId);

    ProjectConfigurationModel& model_;
    std::unique_ptr<ToastManager> toasts_;
    ToastContainer* toastContainer_ = nullptr;
    std::set<std::string> expanded_;
    QVBoxLayout* cards_;
    bool showAddGame_ = false;
    QString newGameName_;
    QDateTime newGameDate_ = QDateTime::currentDateTime();
    bool showImportWizard_ = false;
    DismissableSheet* addGameSheet_ = nullptr;
    DismissableSheet* importSheet_ = nullptr;
    bool closeWhenImported_ = false;
};

} // namespace vantorel
