#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vantorel {

class WizardState;

// The wizard's first step: name, sport, competition and save folder, written straight into the
// state as the user types or picks.
class AnalysisDetailsStep : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisDetailsStep(WizardState& state, QWidget* parent = nullptr);

    // The folder chooser: the folder to open at, the chosen folder or none; a dialog by default.
    static std::function<std::optional<std::filesystem::path>(const std::optional<std::filesystem::path>&)>
        chooseFolder;

    void refresh();

private:
    WizardState& state_;
    QLineEdit* name_;
    QComboBox* sport_;
    QLineEdit* competition_;
    QLabel* location_;
};

} // namespace vantorel
