/*
 * Builds a dialog with one button per game and reports the answer through two callbacks. A click
 * on a row passes that game's id to onSelect and then accepts the dialog, while the Cancel button,
 * Escape and closing the window end in reject(), which calls onCancel. Both paths set answered_
 * before their callback, so a cancellation can't follow an answer.
 */
#include "screens/import/ImportGamePickerSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kPickerWidth = 350;

// The button has no text of its own: labels in a layout inside it show the mark, the name and, for
// the current game, a badge.
QPushButton* gameRow(const Game& game, bool current, QWidget* parent) {
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    row->setObjectName(QString::fromStdString(game.id));
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { background: rgba(128,128,128,26); border-radius: 6px; "
                                      "padding: 8px 12px; text-align: left; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    auto* mark = new QLabel(row);
    const QColor tint = current ? QColor(0x0a, 0x84, 0xff) : row->palette().color(QPalette::PlaceholderText);
    mark->setPixmap(Symbols::tinted(current ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 14, tint));
    auto* name = new QLabel(QString::fromStdString(game.displayName(QLocale::system().name().toStdString())), row);
    name->setFont(scaledSystemFont(12));
    layout->addWidget(mark);
    layout->addWidget(name);
    layout->addStretch();
    if (current) {
        auto* badge = new QLabel(AppLanguage::string("Current"), row);
        badge->setFont(scaledSystemFont(10));
        badge->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(badge);
    }
    // A push button takes its size from its own text and icon, not from a layout inside it, so
    // without this the labels could be cut off.
    row->setMinimumHeight(layout->sizeHint().height());
    return row;
}

} // namespace

ImportGamePickerSheet::ImportGamePickerSheet(std::vector<Game> games, std::string currentGameId, const QString& prompt,
                                             std::function<void(const std::string&)> onSelect,
                                             std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), onCancel_(std::move(onCancel)) {
    setFixedWidth(kPickerWidth);
    QPalette background = palette();
    background.setColor(QPalette::Window, ThemeManager::shared().colors().primaryBackground);
    setPalette(background);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = new QLabel(AppLanguage::string("Select Game for Import"), this);
    title->setFont(scaledSystemFont(14, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = new QLabel(prompt, this);
    subtitle->setFont(scaledSystemFont(12));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(subtitle);

    auto* list = new QVBoxLayout();
    list->setSpacing(8);
    list->setContentsMargins(0, 8, 0, 8);
    for (const Game& game : games) {
        // A currentGameId that is not among the games leaves the rows unmarked.
        QPushButton* row = gameRow(game, game.id == currentGameId, this);
        // The id is captured by value because `games` is gone once the constructor returns.
        // onSelect runs before accept(), while the sheet is still open, so a callback that needs
        // it closed has to put its work off.
        connect(row, &QPushButton::clicked, this, [this, id = game.id, onSelect] {
            answered_ = true;
            if (onSelect) onSelect(id);
            accept();
        });
        rows_.push_back(row);
        list->addWidget(row);
    }
    layout->addLayout(list);

    auto* cancel = new QPushButton(AppLanguage::string("Cancel"), this);
    cancel->setFont(scaledSystemFont(12));
    connect(cancel, &QPushButton::clicked, this, &ImportGamePickerSheet::reject);
    cancel_ = cancel;
    layout->addWidget(cancel, 0, Qt::AlignCenter);
}

// QDialog calls this for Escape and the window's close button too, so they count as cancelling.
// Once there is an answer it just closes the dialog.
void ImportGamePickerSheet::reject() {
    if (!answered_) {
        answered_ = true;
        if (onCancel_) onCancel_();
    }
    QDialog::reject();
}

} // namespace vantorel
