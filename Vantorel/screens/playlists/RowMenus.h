#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QToolButton>

class QMenu;

#include "screens/playlists/PlaylistRowRules.h"
#include "ui/ModalGate.h"

namespace vantorel {

class ThemeManager;

// A hover tip whose (already localised) text can change while it is installed (Star / Unstar):
// the text is read each time the tip shows.
void setChangingHoverTip(QWidget* widget, std::shared_ptr<QString> key);

// A menu entry's symbol in the menu's text colour (the icon theme's own ink is too dark for the
// menus of a dark palette); "trash" stays red, as destructive entries are drawn.
QIcon playlistMenuIcon(const QString& symbol);

// A symbol in one colour centred in a fixed frame whose whole rectangle takes clicks, with an
// optional rounded fill: the small controls of rows and transports.
class RowSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    RowSymbolButton(const QString& symbol, int symbolSize, const QColor& color, QSize frame,
                    QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, const QColor& color);
    // A fill behind the symbol; an invalid colour draws none. A radius of 999 makes a capsule.
    void setFill(const QColor& fill, double radius);
    const QString& symbol() const { return symbol_; }
    const QColor& symbolColor() const { return color_; }
    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    int symbolSize_;
    QColor color_;
    QSize frame_;
    QColor fill_;
    double radius_ = 0;
};

// The "More actions" menu's popover: one entry per item, a divider before each destructive one
// but the first, 150 points wide. Choosing an entry closes it and then runs the entry.
class RowOverflowMenu final : public QFrame {
    Q_OBJECT
public:
    RowOverflowMenu(std::vector<PlaylistRowRules::RowMenuItem> items, std::function<void()> onClosed,
                    QWidget* parent = nullptr);
    // The entry buttons, in item order (tests and keyboard use).
    const std::vector<QAbstractButton*>& entries() const { return entries_; }
    // For tests: how many dividers the menu holds.
    int dividerCount() const { return dividers_; }
    void choose(size_t index);
    // Its owner goes: closing no longer reports.
    void forget() { onClosed_ = nullptr; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<PlaylistRowRules::RowMenuItem> items_;
    std::function<void()> onClosed_;
    std::vector<QAbstractButton*> entries_;
    int dividers_ = 0;
    bool closed_ = false;
};

// The "More actions" ellipsis. Pressing it runs `onOpen` and then opens the menu; the caller
// follows the open state through `presentedChanged` (a row keeps its controls shown meanwhile).
// While the menu is open the window's screen keys are held back.
class RowOverflowButton final : public RowSymbolButton {
    Q_OBJECT
public:
    RowOverflowButton(std::vector<PlaylistRowRules::RowMenuItem> items, std::function<void()> onOpen,
                      QWidget* parent = nullptr);
    ~RowOverflowButton() override;
    void setItems(std::vector<PlaylistRowRules::RowMenuItem> items) { items_ = std::move(items); }
    bool isPresented() const { return presented_; }
    RowOverflowMenu* menu() const { return menu_; }
    void open();
    void close();

signals:
    void presentedChanged(bool presented);

private:
    void setPresented(bool presented);

    std::vector<PlaylistRowRules::RowMenuItem> items_;
    std::function<void()> onOpen_;
    QPointer<RowOverflowMenu> menu_;
    ModalGateTracker gate_{nullptr};
    bool presented_ = false;
};

// A row's note symbol: "Edit note" in green with notes, "Add note" without.
class RowNotesButton final : public RowSymbolButton {
    Q_OBJECT
public:
    RowNotesButton(bool hasNotes, std::function<void()> action, QWidget* parent = nullptr);
    void setHasNotes(bool hasNotes);
    bool hasNotes() const { return hasNotes_; }

private:
    bool hasNotes_;
    std::function<void()> action_;
    std::shared_ptr<QString> tip_; // the hover tip's key, read when the tip shows
};

// "Row Color": the eight palette colours and, when the row has a colour (even an empty one),
// "Clear Color", which picks none. The current colour is not marked.
class RowColorMenu final : public QToolButton {
    Q_OBJECT
public:
    RowColorMenu(std::optional<std::string> currentHex, std::function<void(std::optional<std::string>)> onPick,
                 QWidget* parent = nullptr);
    // Fills `menu` with the colour entries; the bulk bar and context menus share it.
    static void fill(QMenu* menu, bool offersClear, const std::function<void(std::optional<std::string>)>& onPick);
};

// "Compare": an accent capsule, "Watch these two side by side".
class ComparePill final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ComparePill(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vantorel
