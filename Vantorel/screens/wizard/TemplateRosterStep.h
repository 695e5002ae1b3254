#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "records/Blueprint.h"

class QVBoxLayout;

namespace vantorel {

class WizardState;

// The wizard's third step: where the blueprint comes from, and the roster team. The teams database
// is not part of this version, so the roster panel offers no teams.
class TemplateRosterStep : public QWidget {
    Q_OBJECT
public:
    explicit TemplateRosterStep(WizardState& state, QWidget* parent = nullptr);
    void refresh();

private:
    void rebuild();
    void libraryRead(std::vector<Blueprint> library);
    void reconcileExistingChoice();
    void importRoster();

    WizardState& state_;
    QVBoxLayout* templates_;
    QVBoxLayout* roster_;
    std::optional<std::vector<Blueprint>> library_;
};

} // namespace vantorel
