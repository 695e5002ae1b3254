#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "import/AnalysisImportResult.h"

class QWidget;

namespace vantorel {

class PreparedAnalysisImport;

// Which naming a Synergy export's moments get, with how many names each naming gives.
struct MomentNamingQuestion {
    struct Option {
        MomentNaming naming = MomentNaming::title;
        int64_t nameCount = 0;
        std::vector<std::string> examples; // at most three, most frequent first
        bool operator==(const Option&) const = default;
    };
    std::vector<Option> options;

    // None when the import offers fewer than two namings.
    static std::optional<MomentNamingQuestion> make(const PreparedAnalysisImport& prepared);
    QString title() const;
    QString message() const;
    // Asks through Alerts::present; the first option unless another button was chosen.
    MomentNaming runAlert(QWidget* parent = nullptr) const;
};

// Whether to add the file's teams and players to the roster; asks only when it names any.
AnalysisRosterPolicy askAddToRoster(const PreparedAnalysisImport& prepared, QWidget* parent = nullptr);

// The sync-point alert: the answer typed, or none when the user cancelled. Replaceable in tests.
struct SyncPointPrompt {
    QString title;
    QString text;
    QString placeholder;
    QWidget* parent = nullptr;
};
struct SyncPointAsker {
    static std::function<std::optional<QString>(const SyncPointPrompt&)> present;
};
// Asks until an answer is accepted: the shift, or none when the user cancelled.
std::optional<int64_t> askForSyncPoint(const SyncPointQuestion& question, QWidget* parent = nullptr);

} // namespace vantorel
