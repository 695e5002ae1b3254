/*
 * Builds a tool button whose click opens a two-entry menu, each entry running the callback handed
 * in at construction. The button's text also serves as its accessible name, and measuring and
 * painting both go through ToolbarActionLabel with that text and showLabel_, so the reserved size
 * and the drawn label agree.
 */
#include "screens/playbook/PlaybookExportMenu.h"

#include <QMenu>
#include <QPainter>

#include "screens/playlists/PlaylistHeader.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {
constexpr const char* kExportMenuSymbol = "square.and.arrow.up";
} // namespace

PlaybookExportMenu::PlaybookExportMenu(bool showLabel, std::function<void()> onExportVideo,
                                       std::function<void()> onExportBundle, QWidget* parent)
    : QToolButton(parent), showLabel_(showLabel) {
    setObjectName(QStringLiteral("playbookExportMenu"));
    setText(localized("Export"));
    setAccessibleName(text());
    setToolTip(localized("Export a video, or the playbook as a bundle"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // An empty callback leaves the entry in place but without effect; calling it unchecked would
    // throw std::bad_function_call.
    menu->addAction(localized("Video (MP4)…"), this, [action = std::move(onExportVideo)] {
        if (action) action();
    });
    menu->addAction(localized("Playbook Bundle…"), this, [action = std::move(onExportBundle)] {
        if (action) action();
    });
    setMenu(menu);
}

void PlaybookExportMenu::setShowLabel(bool showLabel) {
    if (showLabel_ == showLabel) return;
    showLabel_ = showLabel;
    // The flag changes sizeHint, so the layout has to ask again; a repaint alone would draw the
    // new label in the old width.
    updateGeometry();
    update();
}

QSize PlaybookExportMenu::sizeHint() const { return ToolbarActionLabel::size(text(), showLabel_); }

void PlaybookExportMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ToolbarActionLabel::paint(painter, rect(), QString::fromLatin1(kExportMenuSymbol), text(), showLabel_,
                              devicePixelRatioF());
}

} // namespace vantorel
