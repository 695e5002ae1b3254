#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDateTime>
#include <QWidget>

#include "screens/roster/RosterScreenModel.h"
#include "screens/roster/RosterImportSheetModel.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace vantorel {

class CustomModal;

// The modal form that adds one player to the selected team. A refusal shows in an "Error" dialog
// over the form, which keeps the entries as typed.
class AddPlayerSheet final : public QWidget {
    Q_OBJECT
public:
    AddPlayerSheet(RosterScreenModel& model, std::string teamId, std::vector<Position> positions,
                   std::function<void()> onAdded, std::function<void()> close, QWidget* parent = nullptr);
    void addPlayer();
    QString errorMessage() const { return errorMessage_; }

private:
    RosterScreenModel& model_;
    std::string teamId_;
    std::function<void()> onAdded_, close_;
    RosterScreenModel::NewPlayer player_;
    QDateTime dateOfBirth_ = QDateTime::currentDateTime();
    bool dateTouched_ = false;
    QString errorMessage_;
    CustomModal* error_ = nullptr;
};

// The modal form that creates a basketball team.
class AddTeamSheet final : public QWidget {
    Q_OBJECT
public:
    static const std::vector<std::string>& availableColors();
    AddTeamSheet(RosterScreenModel& model, std::function<void()> onAdded, std::function<void()> close,
                 QWidget* parent = nullptr);
    void createTeam();
    QString errorMessage() const { return errorMessage_; }

private:
    RosterScreenModel& model_;
    std::function<void()> onAdded_, close_;
    RosterScreenModel::NewTeam team_{"", "", "", "2979ff"};
    QString errorMessage_;
    CustomModal* error_ = nullptr;
};

// The preview of a roster file against a team, and its import.
class RosterImportSheet final : public QWidget {
    Q_OBJECT
public:
    RosterImportSheet(GlobalTeamsManager& teams, RosterImportRequest request,
                      std::function<void(const std::string&, const RosterImporter::Outcome&)> onImported,
                      std::function<void()> close, QWidget* parent = nullptr);
    RosterImportSheetModel& model() { return model_; }
    void importRoster();
    QPushButton* importButton() const { return import_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildRows();

    RosterImportSheetModel model_;
    std::function<void(const std::string&, const RosterImporter::Outcome&)> onImported_;
    std::function<void()> close_;
    QVBoxLayout* rows_ = nullptr;
    QWidget* nameField_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* import_ = nullptr;
};

} // namespace vantorel
