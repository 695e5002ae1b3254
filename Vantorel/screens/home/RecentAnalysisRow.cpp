/*
 * Draws one recent analysis as a card and turns clicks, hover buttons and the right-click menu
 * into calls on the callbacks it was given. The constructor lays everything out once from the
 * row's own copy of the record, so a changed record needs a new row. Opening, removing and
 * trashing pass the project id to a callback and change nothing here; showing the folder goes
 * straight to ProjectImportExport. Which buttons exist is settled in the constructor by the bundle
 * path and the remove callback, and a null button pointer means "not offered" from then on.
 */
#include "screens/home/RecentAnalysisRow.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "project/ProjectManager.h"
#include "ui/Alerts.h"
#include "window/ProjectImportExport.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Settings key for the question before trashing. With nothing stored it reads as true, so the user
// is asked until a false is saved.
constexpr const char* kConfirmBeforeDelete = "confirmBeforeDelete";

// Not each icon theme carries the named icon, so `fallback` is put on the button as text when the
// lookup comes back null.
QToolButton* hoverButton(const char* icon, const QString& fallback, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    if (button->icon().isNull()) button->setText(fallback);
    button->setToolTip(tip);
    button->setAccessibleDescription(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Hidden explicitly, because Qt would otherwise show the child together with the row; only
    // enterEvent brings it up.
    button->setVisible(false);
    return button;
}

} // namespace

QString RecentAnalysisRow::detailsLine(const AnalysisProject& project) {
    QString line = project.lastOpenedText();
    // A duration of "1h 20m" is appended after a bullet; an empty one or "0h 0m" leaves the
    // last-opened text alone.
    if (!project.duration.empty() && project.duration != "0h 0m")
        line += QStringLiteral(" \u2022 ") + QString::fromStdString(project.duration);
    return line;
}

QString RecentAnalysisRow::shownPath(const QString& path, const QString& home) {
    // The slash after the home folder keeps sibling folders apart: with home "/home/ana",
    // "/home/ana/Cup" becomes "~/Cup" while "/home/anabel/Cup" stays whole. An empty home or "/"
    // shortens nothing.
    if (!home.isEmpty() && home != QStringLiteral("/") && (path == home || path.startsWith(home + u'/')))
        return u'~' + path.mid(home.size());
    return path;
}

RecentAnalysisRow::RecentAnalysisRow(AnalysisProject project, Actions actions, QWidget* parent)
    : QWidget(parent), project_(std::move(project)), actions_(std::move(actions)) {
    // The parameters have been moved from by now, so the body reads `project_` and `actions_`.
    // Colours are taken once here and do not follow a later theme change.
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("recentAnalysisRow"));
    // A QWidget subclass paints its style sheet background only with this attribute. The object
    // name in the selector keeps the border off the child labels.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#recentAnalysisRow { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(theme.surfaceBackground.name(), theme.secondaryBorder.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    auto* thumbnail = new QLabel(this);
    thumbnail->setFixedSize(40, 40);
    thumbnail->setAlignment(Qt::AlignCenter);
    // Scaling by expanding fills the square and lets the longer side overflow: a 1920x1080 picture
    // becomes about 71x40, and the centred 40x40 label cuts off both sides. A missing or null
    // picture gets the theme's video icon.
    if (project_.thumbnail && !project_.thumbnail->isNull())
        thumbnail->setPixmap(QPixmap::fromImage(project_.thumbnail->scaled(40, 40, Qt::KeepAspectRatioByExpanding,
                                                                           Qt::SmoothTransformation)));
    else
        thumbnail->setPixmap(QIcon::fromTheme(QStringLiteral("video-x-generic")).pixmap(20, 20));
    thumbnail->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; color: %2;")
                                 .arg(theme.secondaryBorder.name(), theme.tertiaryText.name()));
    row->addWidget(thumbnail);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* title = new QLabel(QString::fromStdString(project_.title), this);
    // Titles are free text; without this QLabel could take one containing tags for rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaledSystemFont(13, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    auto* details = new QLabel(detailsLine(project_), this);
    details->setFont(scaledSystemFont(11, QFont::Medium));
    details->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    column->addWidget(title);
    column->addWidget(details);
    if (project_.bundlePath) {
        const QString path = shownPath(QString::fromStdString(*project_.bundlePath), QDir::homePath());
        // The path is cut in the middle at 420 pixels, which keeps its start and the bundle's name
        // readable; the tooltip has it uncut, still with "~".
        auto* where = new QLabel(this);
        where->setTextFormat(Qt::PlainText);
        where->setFont(scaledSystemFont(10));
        where->setText(QFontMetrics(where->font()).elidedText(path, Qt::ElideMiddle, 420));
        where->setToolTip(path);
        // The alpha has to survive the trip into the style sheet, hence HexArgb below; the default
        // colour name drops it.
        QColor faded = theme.tertiaryText;
        faded.setAlphaF(0.7);
        where->setStyleSheet(QStringLiteral("color: %1;").arg(faded.name(QColor::HexArgb)));
        column->addWidget(where);
    }
    row->addLayout(column, 1);

    // The click handler dereferences the bundle path without a check, which holds because the
    // button is made only when there is one.
    if (project_.bundlePath) {
        reveal_ = hoverButton("folder-open", QStringLiteral("\u2197"), AppLanguage::string("Show in Folder"), this);
        reveal_->setObjectName(QStringLiteral("revealButton"));
        connect(reveal_, &QToolButton::clicked, this,
                [this] { ProjectImportExport::showInFolder(std::filesystem::path(*project_.bundlePath)); });
        row->addWidget(reveal_);
    }
    if (actions_.removeFromList) {
        remove_ = hoverButton("edit-delete-remove", QStringLiteral("\u2715"), AppLanguage::string("Remove from list"), this);
        remove_->setObjectName(QStringLiteral("removeButton"));
        connect(remove_, &QToolButton::clicked, this, &RecentAnalysisRow::requestRemoveFromList);
        row->addWidget(remove_);
    }
}

void RecentAnalysisRow::requestRemoveFromList() {
    if (actions_.removeFromList) actions_.removeFromList(project_.id);
}

void RecentAnalysisRow::requestMoveToTrash() {
    if (!actions_.moveToTrash) return;
    // The setting is read at each request, so a change applies to rows already on screen.
    if (QSettings().value(kConfirmBeforeDelete, true).toBool()) {
        const QString text = AppLanguage::string("This moves “%@” and all its videos and resources to the trash.",
                                                 std::nullopt, {project_.title});
        const int answer = Alerts::present(Alert{AppLanguage::string("Delete Project?"), text, Alert::Style::warning,
                                                 {AppLanguage::string("Move to Trash"), AppLanguage::string("Cancel")},
                                                 1, window()});
        // Index 0 is "Move to Trash"; any other answer leaves the analysis alone.
        if (answer != 0) return;
    }
    actions_.moveToTrash(project_.id);
}

void RecentAnalysisRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (reveal_) reveal_->setVisible(true);
    if (remove_) remove_->setVisible(true);
}

// Moving onto a child button does not count as leaving the row, so the buttons stay visible while
// the pointer is on them.
void RecentAnalysisRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (reveal_) reveal_->setVisible(false);
    if (remove_) remove_->setVisible(false);
}

void RecentAnalysisRow::mouseReleaseEvent(QMouseEvent* event) {
    // Opening waits for the release and needs the pointer still inside, so pressing and dragging
    // off the row cancels. Clicks on the labels arrive here too, as they ignore the mouse, whereas
    // the tool buttons keep theirs.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.open)
        actions_.open(project_.id);
    QWidget::mouseReleaseEvent(event);
}

void RecentAnalysisRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(AppLanguage::string("Open"), this, [this] {
        if (actions_.open) actions_.open(project_.id);
    });
    if (project_.bundlePath)
        menu.addAction(AppLanguage::string("Show in Folder"), this,
                       [this] { ProjectImportExport::showInFolder(std::filesystem::path(*project_.bundlePath)); });
    // The separator comes with the remove entry; without that callback the trash entry follows the
    // others directly.
    if (actions_.removeFromList) {
        menu.addSeparator();
        menu.addAction(AppLanguage::string("Remove from list"), this, &RecentAnalysisRow::requestRemoveFromList);
    }
    if (actions_.moveToTrash)
        menu.addAction(AppLanguage::string("Move to Trash\u2026"), this, &RecentAnalysisRow::requestMoveToTrash);
    // Runs until the menu closes, which is why the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace vantorel
