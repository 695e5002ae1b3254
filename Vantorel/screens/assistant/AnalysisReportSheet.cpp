/*
 * Shows a written report under a header of actions and follows the report model while it works.
 * The constructor builds the header and an empty scroll area, connects the model's change signal
 * to refresh and calls it once for the first state. Each refresh swaps the action buttons for a
 * progress indicator or back, and puts a newly built page into the scroll area. Regenerating and
 * picking games are left to callbacks; only copying is handled here. The title and covered labels
 * are set once, so they do not follow later changes of the model.
 */
#include "screens/assistant/AnalysisReportSheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "log/DiagnosticLog.h"
#include "engines/assistant/AnalysisReportModel.h"
#include "ui/InsightsParts.h"
#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// One key serves both the log entry and the toast.
constexpr const char* kCopied = "Report copied";

// Takes untranslated keys and localizes them here. A null tipKey leaves out both the tooltip and
// the accessible description, as for "Copy".
QPushButton* tippedButton(const char* titleKey, const char* tipKey, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(localized(titleKey), parent);
    button->setObjectName(name);
    if (tipKey) {
        button->setToolTip(localized(tipKey));
        button->setAccessibleDescription(localized(tipKey));
    }
    return button;
}

} // namespace

// 0 or 1 covered games give the game title, 2 or more the analysis title, so a report without
// labels is headed as a single game.
const char* AnalysisReportSheet::titleKey(qsizetype coveredCount) {
    return coveredCount < 2 ? "Vel AI Game Report" : "Vel AI Analysis Report";
}

// The model is held by reference and must outlive the sheet. An empty onBack or onPickGames leaves
// out its button altogether, whereas "Regenerate" is always there and does nothing without its
// callback.
AnalysisReportSheet::AnalysisReportSheet(AnalysisReportModel& model, std::function<void()> onRegenerate,
                                         std::function<void()> onClose, std::function<void()> onBack,
                                         std::function<void()> onPickGames, QStringList coveredLabels, QWidget* parent)
    : QWidget(parent), model_(model), onRegenerate_(std::move(onRegenerate)), onPickGames_(std::move(onPickGames)) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("analysisReportSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = InsightsParts::headerRow(header);
    if (onBack) row->addWidget(InsightsParts::backButton(std::move(onBack), header));
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(InsightsParts::title(QStringLiteral("doc.text.magnifyingglass"),
                                            localized(titleKey(coveredLabels.size())), header));
    if (!coveredLabels.isEmpty()) {
        // One line, cut at the end with "…" when the games do not fit beside the buttons.
        auto* covered = InsightsParts::cappedLines(coveredLabels.join(QStringLiteral(" \u00b7 ")), 1, header);
        covered->setObjectName(QStringLiteral("coveredLabels"));
        covered->setFont(scaledSystemFont(10));
        covered->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
        // Bounds the line's width so that a long list of games cannot push the buttons out of the
        // header.
        covered->setMaximumWidth(420);
        heading->addWidget(covered);
    }
    row->addLayout(heading);
    row->addStretch(1);

    progress_ = InsightsParts::smallProgress(header);
    row->addWidget(progress_);
    // The buttons share one container so that refresh can hide them together while a report is
    // being written; the close button sits outside it and stays reachable.
    actions_ = new QWidget(header);
    auto* buttons = new QHBoxLayout(actions_);
    buttons->setContentsMargins(0, 0, 0, 0);
    if (onPickGames_) {
        auto* pick = tippedButton("Games\u2026", "Choose which games this report covers",
                                  QStringLiteral("reportGamesButton"), actions_);
        connect(pick, &QPushButton::clicked, this, [this] { onPickGames_(); });
        buttons->addWidget(pick);
    }
    auto* regenerate = tippedButton("Regenerate", "Write a fresh report \u2014 replaces this one",
                                    QStringLiteral("reportRegenerateButton"), actions_);
    connect(regenerate, &QPushButton::clicked, this, [this] {
        if (onRegenerate_) onRegenerate_();
    });
    buttons->addWidget(regenerate);
    auto* copy = tippedButton("Copy", nullptr, QStringLiteral("reportCopyButton"), actions_);
    connect(copy, &QPushButton::clicked, this, &AnalysisReportSheet::copyReport);
    buttons->addWidget(copy);
    row->addWidget(actions_);
    row->addWidget(InsightsParts::closeButton(std::move(onClose), header));
    column->addWidget(header);
    column->addWidget(InsightsParts::divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_, 1);

    // Connected with the sheet as receiver, so Qt drops the connection when the sheet is
    // destroyed. The first refresh is called by hand because the model may already hold a report
    // and have nothing new to signal.
    connect(&model_, &AnalysisReportModel::changed, this, &AnalysisReportSheet::refresh);
    refresh();
}

// Runs on each change signal, whether the phase or the text changed, and builds the page anew
// instead of updating it. With no report yet the page is simply blank.
void AnalysisReportSheet::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const bool running = model_.phase() == AnalysisReportModel::Phase::running;
    progress_->setVisible(running);
    // Hiding the actions during a run also keeps the user from regenerating or copying halfway
    // through.
    actions_->setVisible(!running);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reportPage"));
    auto* inset = new QVBoxLayout(page);
    inset->setContentsMargins(16, 16, 16, 16);
    auto* text = new MarkdownReportText(QString::fromStdString(model_.report().value_or("")), 12, theme.primaryText,
                                        theme.tertiaryText, page);
    text->setObjectName(QStringLiteral("reportText"));
    inset->addWidget(text);
    // Takes up the spare height, so a short report stays at the top of the page.
    inset->addStretch(1);
    // setWidget takes ownership of the new page and deletes the previous one, so no pointer to the
    // page or its text may be kept between refreshes.
    scroll_->setWidget(page); // the old page goes with it
}

void AnalysisReportSheet::copyReport() {
    QGuiApplication::clipboard()->clear();
    // Copies the model's own string, the same one given to the Markdown view, so the clipboard
    // receives the Markdown source and not the rendered text.
    QGuiApplication::clipboard()->setText(QString::fromStdString(model_.report().value_or("")));
    DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::app, kCopied);
    postGlobalToast(ToastText::key(kCopied), DiagnosticSeverity::success);
}

} // namespace vantorel
