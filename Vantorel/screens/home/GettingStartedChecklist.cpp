/*
 * Shows the getting-started card and keeps it in step with the analyses on disk. Each time the
 * widget is shown it reads the registry, probes the databases on a worker thread and, back on its
 * own thread, stores the findings and builds the card anew. Whether there is a card depends on
 * those findings and on two stored settings, which are read afresh at each rebuild. Hiding the
 * card writes one of these settings and goes through the same rebuild.
 */
#include "screens/home/GettingStartedChecklist.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include "project/ProjectManager.h"
#include "screens/shell/HelpTopic.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "ui/OpenExternally.h"

namespace vantorel {

namespace {

QPushButton* linkButton(const QString& text, QColor color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 11pt; }").arg(color.name()));
    return button;
}

} // namespace

// The layout lasts as long as the widget; rebuild() replaces just the card inside it. Without
// margins, an absent card adds no padding.
GettingStartedChecklist::GettingStartedChecklist(QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
}

// False until the first probe has delivered, so the card does not flash up with guessed progress.
// With four steps done the size is 4 and the card stays; the fifth makes it 5 and the card goes.
bool GettingStartedChecklist::isCardShown() const {
    if (!found_) return false;
    QSettings settings;
    if (!settings.value(kShowSetting, true).toBool()) return false;
    return GettingStarted::completedSteps(*found_, settings.value(kPresentedSetting, false).toBool()).size() <= 4;
}

void GettingStartedChecklist::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void GettingStartedChecklist::reload() {
    // The registry is read here on the calling thread. The worker gets its own copy of the entries
    // and touches no widget.
    const auto entries = ProjectRegistryFile::read(ProjectManager::shared().projectRegistryPath());
    QPointer<GettingStartedChecklist> self(this);
    auto future = QtConcurrent::run([entries] { return GettingStarted::probe(entries); });
    // Every reload has its own watcher, owned by this widget. If the widget is destroyed during a
    // probe, the watcher and its connection go with it and the result is dropped.
    auto* watcher = new QFutureWatcher<GettingStarted::Found>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        found_ = watcher->result();
        watcher->deleteLater();
        rebuild();
        emit probed();
    });
    // Set after connecting, so that a probe that finishes at once cannot signal before anyone
    // listens.
    watcher->setFuture(future);
}

void GettingStartedChecklist::rebuild() {
    delete card_;
    // Cleared before the early return below; otherwise the next rebuild would delete the same card
    // twice.
    card_ = nullptr;
    if (!isCardShown()) return;
    const auto theme = ThemeColors::current();
    QSettings settings;
    // Reading found_ is valid here because isCardShown() returns false while it is empty.
    const auto done = GettingStarted::completedSteps(*found_, settings.value(kPresentedSetting, false).toBool());

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("gettingStartedCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits background and border to the card itself; a bare declaration would
    // also style the labels and buttons inside it.
    card_->setStyleSheet(QStringLiteral("#gettingStartedCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(theme.surfaceBackground.name(), theme.secondaryBorder.name()));
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* heading = new QLabel(AppLanguage::string("Getting started"), card_);
    heading->setFont(scaledSystemFont(12, QFont::DemiBold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    // With two steps done the values are 2 and 5. The 5 is written out and has to match the length
    // of allSteps.
    auto* count = new QLabel(AppLanguage::string("%lld of %lld", std::nullopt, {static_cast<long long>(done.size()), 5LL}), card_);
    count->setFont(scaledSystemFont(11));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    auto* hide = linkButton(AppLanguage::string("Hide"), theme.tertiaryText, card_);
    hide->setObjectName(QStringLiteral("hideGettingStarted"));
    hide->setToolTip(AppLanguage::string("Settings \u25B8 General brings it back"));
    connect(hide, &QPushButton::clicked, this, [this] {
        // Stored before the rebuild, because rebuild() reads the setting back through
        // isCardShown() and then leaves the card out.
        QSettings().setValue(kShowSetting, false);
        rebuild();
    });
    header->addWidget(heading);
    header->addWidget(count);
    header->addStretch();
    header->addWidget(hide);
    layout->addLayout(header);

    for (auto step : GettingStarted::allSteps) {
        const bool isDone = done.contains(step);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* mark = new QLabel(isDone ? QStringLiteral("\u2714") : QStringLiteral("\u25CB"), card_);
        mark->setStyleSheet(QStringLiteral("color: %1;").arg((isDone ? theme.accent : theme.tertiaryText).name()));
        auto* title = new QLabel(GettingStarted::title(step), card_);
        title->setFont(scaledSystemFont(12));
        title->setStyleSheet(QStringLiteral("color: %1;").arg((isDone ? theme.tertiaryText : theme.primaryText).name()));
        row->addWidget(mark);
        row->addWidget(title);
        row->addStretch();
        // Completed steps have a faded title and no link; open ones keep the primary text colour
        // and offer help.
        if (!isDone) {
            auto* how = linkButton(AppLanguage::string("How?"), theme.accent, card_);
            const QUrl address = helpAddress(GettingStarted::helpTopic(step));
            connect(how, &QPushButton::clicked, how, [how, address] { openExternally(address, how->window()); });
            row->addWidget(how);
        }
        layout->addLayout(row);
    }
    column_->addWidget(card_);
}

} // namespace vantorel
