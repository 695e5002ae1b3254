/*
 * Draws a tick list of games and hands edits of the chosen set back through a binding. The
 * constructor builds the fixed frame of header, scroll area and footer, then calls refresh, which
 * fills in everything that depends on the selection. A click on a row leads to toggle, and "All
 * games" to selectAllTagged; both write the new set to the binding first and then call refresh,
 * which reads it back. The generate button and the Return key end in the same callback.
 */
#include "screens/assistant/AnalysisGamePicker.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/InsightsParts.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

} // namespace

// The entries and counts are a snapshot taken here, while the selection is read through the
// binding whenever it is needed. onBack and onClose go straight to the header buttons, so the
// picker keeps no copy of them.
AnalysisGamePicker::AnalysisGamePicker(std::vector<GameLabelIndex::Entry> entries,
                                       std::map<std::string, int64_t> taggedCounts,
                                       std::function<bool()> hasCachedReport, Binding<Selection> selection,
                                       std::function<void()> onGenerate, std::function<void()> onBack,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), taggedCounts_(std::move(taggedCounts)),
      hasCachedReport_(std::move(hasCachedReport)), selection_(std::move(selection)),
      onGenerate_(std::move(onGenerate)) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("analysisGamePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = InsightsParts::headerRow(header);
    row->addWidget(InsightsParts::backButton(std::move(onBack), header));
    row->addWidget(InsightsParts::title(QStringLiteral("checklist"), localized("Games in this report"), header));
    row->addStretch(1);
    row->addWidget(InsightsParts::closeButton(std::move(onClose), header));
    column->addWidget(header);
    column->addWidget(InsightsParts::divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* list = new QWidget(scroll);
    // refresh reaches the list widget through this layout's parent, so the layout must stay
    // installed on that widget.
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(16, 16, 16, 16);
    rows_->setSpacing(6);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    column->addWidget(InsightsParts::divider(this));

    auto* footer = new QWidget(this);
    auto* bottom = new QHBoxLayout(footer);
    bottom->setContentsMargins(12, 12, 12, 12);
    bottom->setSpacing(10);
    allGames_ = new QPushButton(localized("All games"), footer);
    allGames_->setObjectName(QStringLiteral("allGamesButton"));
    connect(allGames_, &QPushButton::clicked, this, &AnalysisGamePicker::selectAllTagged);
    bottom->addWidget(allGames_);
    bottom->addStretch(1);
    summary_ = new QLabel(footer);
    summary_->setObjectName(QStringLiteral("pickerSummary"));
    summary_->setFont(scaledSystemFont(11));
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    bottom->addWidget(summary_);
    generate_ = new QPushButton(footer);
    generate_->setObjectName(QStringLiteral("pickerGenerateButton"));
    generate_->setDefault(true);
    connect(generate_, &QPushButton::clicked, this, [this] {
        if (onGenerate_) onGenerate_();
    });
    bottom->addWidget(generate_);
    column->addWidget(footer);
    // Must come last: refresh uses the row layout, both buttons and the summary label, which are
    // null until created above.
    refresh();
}

// Return generates from anywhere in the picker, whichever row has the focus.
void AnalysisGamePicker::keyPressEvent(QKeyEvent* event) {
    // The key is accepted even while the button is disabled, so an empty selection swallows Return
    // instead of passing it on to the parent widget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (generate_->isEnabled()) generate_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A game missing from the map counts as 0, the same as one recorded with no moments.
int64_t AnalysisGamePicker::count(const std::string& gameId) const {
    const auto it = taggedCounts_.find(gameId);
    return it == taggedCounts_.end() ? 0 : it->second;
}

std::vector<std::string> AnalysisGamePicker::taggedGameIds() const {
    std::vector<std::string> ids;
    for (const auto& entry : entries_)
        if (count(entry.game.id) > 0) ids.push_back(entry.game.id);
    return ids;
}

// The guard repeats the row's disabled state because callers can also reach this method directly.
void AnalysisGamePicker::toggle(const std::string& gameId) {
    if (count(gameId) <= 0) return;
    Selection selection = selection_.get();
    // erase returns how many ids it removed, so one lookup decides the direction: with {a, b},
    // toggling b gives {a}, and toggling c gives {a, b, c}.
    if (!selection.erase(gameId)) selection.insert(gameId);
    selection_.set(std::move(selection));
    refresh();
}

void AnalysisGamePicker::selectAllTagged() {
    const auto tagged = taggedGameIds();
    // Replaces the whole set instead of adding to it, so an id without tagged moments drops out.
    selection_.set(Selection(tagged.begin(), tagged.end()));
    refresh();
}

// Compares sizes, not contents, which relies on the selection holding tagged games only; toggle
// and selectAllTagged add no others. With no tagged games both sizes are 0 and the answer is
// false.
bool AnalysisGamePicker::canSelectAll() const { return selection_.get().size() != taggedGameIds().size(); }

QString AnalysisGamePicker::summary() const { return summary(selection_.get().size(), taggedGameIds().size()); }

QString AnalysisGamePicker::summary(size_t selected, size_t taggedCount) {
    // "All" needs at least two games: 3 of 3 gives "All 3 games" and 2 of 3 gives "2 games
    // selected", but 1 of 1 gives "1 game selected".
    if (selected > 1 && selected == taggedCount)
        return AppLanguage::string("All %lld games", std::nullopt, {static_cast<long long>(selected)});
    // One text per number form: a plural ending glued on reads wrong in French and Spanish.
    return AppLanguage::string(selected == 1 ? "%lld game selected" : "%lld games selected", std::nullopt,
                               {static_cast<long long>(selected)});
}

QString AnalysisGamePicker::countLine(int64_t count) {
    if (count <= 0) return AppLanguage::string("Not tagged yet \u2014 nothing to report on");
    return AppLanguage::string("%lld tagged moment%@", std::nullopt,
                               {static_cast<long long>(count), std::string(count == 1 ? "" : "s")});
}

QString AnalysisGamePicker::scoreText(const Game& game) {
    // Tests whether a score is present, not its value, so a final score of 0 still shows: 20 and 0
    // give "20–0".
    if (!game.finalScoreUs || !game.finalScoreOpponent) return {};
    return QString::number(*game.finalScoreUs) + QStringLiteral("\u2013") + QString::number(*game.finalScoreOpponent);
}

// Rebuilds all rows from the current selection, then brings the footer into line. Nothing here
// watches the binding, so code in this class that changes the selection has to call this
// afterwards.
void AnalysisGamePicker::refresh() {
    const ThemeColors theme = ThemeColors::current();
    // Taking an item out of a layout does not delete its widget, so both are deleted, or old rows
    // would stay visible in the list. The trailing stretch has no widget, and deleting null does
    // nothing.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Selection selection = selection_.get();
    auto* list = rows_->parentWidget();
    for (const auto& entry : entries_) {
        const int64_t n = count(entry.game.id);
        const bool selected = selection.contains(entry.game.id);
        auto* row = new QPushButton(list);
        row->setObjectName(QString::fromStdString(entry.game.id));
        row->setFlat(true);
        row->setEnabled(n > 0);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 8px; border: none; }")
                               .arg(theme.secondaryBackground.name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(10);
        // A game without tagged moments gets the same tertiary colour at about half opacity (128
        // of 255).
        const QColor dim = n > 0 ? theme.tertiaryText : QColor(theme.tertiaryText.red(), theme.tertiaryText.green(),
                                                               theme.tertiaryText.blue(), 128);
        auto* box = new QLabel(row);
        box->setPixmap(Symbols::tinted(selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 14,
                                       selected ? theme.accent : dim, devicePixelRatioF()));
        line->addWidget(box);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = new QLabel(QString::fromStdString(entry.label), row);
        label->setFont(scaledSystemFont(12, QFont::Medium));
        QColor primary = theme.primaryText;
        if (n <= 0) primary.setAlphaF(0.5f);
        // HexArgb keeps the alpha in the style sheet; the plain name() form would drop it and show
        // the faded label at full strength.
        label->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name(QColor::HexArgb)));
        texts->addWidget(label);
        auto* counted = new QLabel(countLine(n), row);
        counted->setObjectName(QStringLiteral("countLine"));
        counted->setFont(scaledSystemFont(10));
        counted->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
        texts->addWidget(counted);
        line->addLayout(texts);
        line->addStretch(1);
        if (const QString score = scoreText(entry.game); !score.isEmpty()) {
            auto* scoreLabel = new QLabel(score, row);
            scoreLabel->setFont(scaledSystemFont(10));
            scoreLabel->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
            line->addWidget(scoreLabel);
        }
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it, so without this the row would be too low for its two lines of text.
        row->setMinimumHeight(line->sizeHint().height());
        // The id is copied into the queued call too, because toggle ends in refresh, which deletes
        // this row together with its connection.
        const std::string id = entry.game.id;
        // Rebuilding the rows deletes the pressed one: toggle once its click has returned.
        connect(row, &QPushButton::clicked, this,
                [this, id] { QMetaObject::invokeMethod(this, [this, id] { toggle(id); }, Qt::QueuedConnection); });
        rows_->addWidget(row);
    }
    // The loop at the top removed the previous stretch, so it is added again to keep a short list
    // at the top.
    rows_->addStretch(1);

    allGames_->setEnabled(canSelectAll());
    summary_->setText(summary());
    // Asked again on each refresh, so the button's text and tip follow the selection as it
    // changes.
    const bool cached = hasCachedReport_ && hasCachedReport_();
    generate_->setText(localized(cached ? "Open" : "Generate"));
    const char* tip = cached ? "You've already run this selection \u2014 opens it, no new usage"
                             : "Writes a report over the selected games";
    generate_->setToolTip(localized(tip));
    generate_->setAccessibleDescription(localized(tip));
    // Also governs Return, since keyPressEvent checks this state before it clicks.
    generate_->setEnabled(!selection.empty());
}

} // namespace vantorel
