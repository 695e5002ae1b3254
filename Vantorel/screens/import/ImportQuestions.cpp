/*
 * Asks the user what an import can't settle from its file: which column names the moments, whether
 * to extend the roster, and where the sync point lies. The first two are built from what the
 * prepared import found, go through Alerts::present and are skipped when there is nothing to
 * choose. The third goes through the replaceable SyncPointAsker and repeats until an answer
 * converts to a shift or the user cancels.
 */
#include "screens/import/ImportQuestions.h"

#include <algorithm>
#include <map>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/AnalysisImport.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

constexpr size_t kExampleCount = 3;

// Blocks in exec() until the dialog closes. Each call starts with an empty field, so an answer
// that was refused before has to be typed again.
std::optional<QString> presentSyncPointDialog(const SyncPointPrompt& prompt) {
    QDialog dialog(prompt.parent);
    dialog.setWindowTitle(prompt.title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(prompt.title, &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* text = new QLabel(prompt.text, &dialog);
    text->setWordWrap(true);
    auto* field = new QLineEdit(&dialog);
    field->setPlaceholderText(prompt.placeholder);
    field->setFixedWidth(200);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(AppLanguage::string("Import"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(AppLanguage::string("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    // None stands for cancelling alone. Accepting with nothing typed returns an empty string,
    // which is then checked like other answers.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return field->text();
}

} // namespace

std::function<std::optional<QString>(const SyncPointPrompt&)> SyncPointAsker::present = presentSyncPointDialog;

// For each naming, counts how often each category occurs among its events, then keeps the number
// of distinct names and the most frequent ones as examples.
std::optional<MomentNamingQuestion> MomentNamingQuestion::make(const PreparedAnalysisImport& prepared) {
    const auto choices = prepared.namingChoices();
    if (choices.size() < 2) return std::nullopt;
    MomentNamingQuestion question;
    for (const auto naming : choices) {
        std::map<std::string, int64_t> counts;
        for (const auto& event : prepared.found(naming).events) ++counts[event.category];
        std::vector<std::pair<std::string, int64_t>> ordered(counts.begin(), counts.end());
        // The map delivers the names sorted, and the stable sort keeps that order among equal
        // counts, so the examples don't vary between runs. Foul 4, Goal 1, Pass 4 and Shot 7
        // become Shot, Foul, Pass, Goal: nameCount is 4 and the examples are Shot, Foul and Pass.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        Option option{naming, static_cast<int64_t>(ordered.size()), {}};
        for (size_t i = 0; i < std::min(kExampleCount, ordered.size()); ++i) option.examples.push_back(ordered[i].first);
        question.options.push_back(std::move(option));
    }
    return question;
}

QString MomentNamingQuestion::title() const {
    QStringList names;
    for (const auto& option : options) names << QString::fromStdString(columnName(option.naming));
    // The "or" wording fits exactly two names; with more, they are joined by commas.
    if (names.size() == 2)
        return AppLanguage::string("Name the moments by %1$@ or %2$@?", std::nullopt,
                                   {names[0].toStdString(), names[1].toStdString()});
    return AppLanguage::string("Name the moments by %@?", std::nullopt, {names.join(QStringLiteral(", ")).toStdString()});
}

QString MomentNamingQuestion::message() const {
    QString text = AppLanguage::string("This Synergy export can name each moment by either column. Every column stays on "
                                       "each moment whichever you choose.") +
                   QStringLiteral("\n\n");
    QStringList lines;
    for (const auto& option : options) {
        QStringList quoted;
        for (const auto& example : option.examples) quoted << QStringLiteral("“%1”").arg(QString::fromStdString(example));
        QString line = AppLanguage::string(option.nameCount == 1 ? "By %1$@ — %2$lld name: %3$@" : "By %1$@ — %2$lld names: %3$@",
                                           std::nullopt,
                                           {AppLanguage::lookup(columnName(option.naming)),
                                            static_cast<long long>(option.nameCount),
                                            quoted.join(QStringLiteral(", ")).toStdString()});
        // Shows that names were left out: 4 names with 3 examples get the ellipsis, 2 names with 2
        // examples don't.
        if (static_cast<int64_t>(option.examples.size()) < option.nameCount) line += QStringLiteral(", …");
        lines << line;
    }
    return text + lines.join(QStringLiteral("\n")) + QStringLiteral("\n\n") +
           AppLanguage::string("Choose Play Type when the Titles are only players' names.");
}

// `options` must not be empty, because the fallback takes its first element. A question from
// make() has at least two.
MomentNaming MomentNamingQuestion::runAlert(QWidget* parent) const {
    Alert alert;
    alert.title = title();
    alert.text = message();
    // Emptied first so that a button's index equals its option's position, which the lookup below
    // relies on.
    alert.buttons.clear();
    for (const auto& option : options) alert.buttons << QString::fromStdString(columnName(option.naming));
    alert.parent = parent;
    const int chosen = Alerts::present(alert);
    // An index that belongs to no button, such as -1, falls through to the first option.
    if (chosen >= 0 && chosen < static_cast<int>(options.size())) return options[static_cast<size_t>(chosen)].naming;
    return options.front().naming;
}

AnalysisRosterPolicy askAddToRoster(const PreparedAnalysisImport& prepared, QWidget* parent) {
    const auto names = prepared.found().rosterNames();
    if (names.teams.empty() && names.players.empty()) return AnalysisRosterPolicy::matchOnly();
    Alert alert;
    alert.title = AppLanguage::string("Add teams & players to your roster?");
    alert.text = AppLanguage::string(
        "This import identified %1$lld teams and %2$lld players. Add them to your roster, or import the analysis only? "
        "(People already in your roster are tagged either way.)",
        std::nullopt, {static_cast<long long>(names.teams.size()), static_cast<long long>(names.players.size())});
    alert.buttons = {AppLanguage::string("Add to Roster"), AppLanguage::string("Analysis Only")};
    alert.parent = parent;
    // Button 0 is "Add to Roster", so the order of the buttons above matters. Other results give
    // matchOnly.
    return Alerts::present(alert) == 0 ? AnalysisRosterPolicy::createMissing() : AnalysisRosterPolicy::matchOnly();
}

// Puts the same question again after each refused answer, with no limit on the number of tries.
std::optional<int64_t> askForSyncPoint(const SyncPointQuestion& question, QWidget* parent) {
    const std::string locale = AppLanguage::currentLocale();
    std::optional<SyncPointAnswerProblem> problem;
    while (true) {
        QString text = QString::fromStdString(question.prompt(locale));
        // Empty in the first round; from the second on, the reason for the last refusal stands
        // above the question.
        if (problem) text = QString::fromStdString(problem->message(locale)) + QStringLiteral("\n\n") + text;
        const auto answer = SyncPointAsker::present({QString::fromStdString(SyncPointQuestion::title(locale)), text,
                                                     QString::fromStdString(SyncPointQuestion::example(locale)), parent});
        if (!answer) return std::nullopt;
        // Holds either the shift or the reason the answer was refused, which is kept for the next
        // round.
        const auto shift = shiftForAnswer(question, answer->toStdString());
        if (shift) return *shift;
        problem = shift.error();
    }
}

} // namespace vantorel
