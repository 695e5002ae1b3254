#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "records/Blueprint.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vantorel {

class WizardState;

// The wizard's third step: where the blueprint comes from, and the roster team of the application's
// teams that goes with the analysis, with a roster CSV imported as a new team on the spot.
class TemplateRosterStep : public QWidget {
    Q_OBJECT
public:
    explicit TemplateRosterStep(WizardState& state, QWidget* parent = nullptr);
    void refresh();

    QCheckBox* attachBox() const { return attach_; } // for tests
    QComboBox* teamMenu() const { return teamMenu_; } // for tests
    // The line under Import CSV: why a file was not read, or the players an import left out.
    QLabel* problemLine() const { return problem_; } // for tests
    void importRoster();

private:
    void rebuild();
    // The roster panel is built once and kept: rebuilding the team menu as it closed its list
    // swallowed the next click and lost the choice.
    void buildRosterPanel();
    void refreshRoster();
    void reloadTeams();
    void rosterImported(const std::string& teamId, const std::vector<std::string>& failed);
    void showProblem(const QString& text);
    void libraryRead(std::vector<Blueprint> library);
    void reconcileExistingChoice();

    WizardState& state_;
    QVBoxLayout* templates_;
    QVBoxLayout* roster_;
    std::optional<std::vector<Blueprint>> library_;
    QCheckBox* attach_ = nullptr;
    QComboBox* teamMenu_ = nullptr;
    QLabel* problem_ = nullptr;
};

} // namespace vantorel
