#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace vantorel {

// The look of a toolbar button: a symbol and, with `showLabel`, a text, in a bordered rounded
// rectangle. It also labels toolbar menus.
class ToolbarActionLabel final : public QWidget {
    Q_OBJECT
public:
    ToolbarActionLabel(const QString& icon, const QString& text, bool showLabel, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Draws the label into `rect` of `painter` (the button shares it).
    // `active`: the control's setting is in use (its symbol in the accent colour).
    static void paint(QPainter& painter, const QRect& rect, const QString& icon, const QString& text, bool showLabel,
                      qreal devicePixelRatio, bool active = false);
    static QSize size(const QString& text, bool showLabel);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_, text_;
    bool showLabel_;
};

// A plain button drawn as a `ToolbarActionLabel`.
class ToolbarActionButton final : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarActionButton(const QString& icon, const QString& text, bool showLabel, std::function<void()> action,
                        QWidget* parent = nullptr);
    QSize sizeHint() const override { return ToolbarActionLabel::size(text(), showLabel_); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setShowLabel(bool showLabel);
    // For tests: whether the text shows beside the symbol.
    bool showsLabel() const { return showLabel_; }
    // The active look: what the button sets is in use (the overlay shows fields).
    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool showLabel_;
    bool active_ = false;
};

// An orange badge naming a video; "Untitled Video" for an empty title.
class HeaderVideoBadge final : public QWidget {
    Q_OBJECT
public:
    explicit HeaderVideoBadge(const QString& title, QWidget* parent = nullptr);
    // For tests: the text the badge shows.
    QString shownText() const;

private:
    QLabel* text_;
};

// The head of an open playlist: its name (up to two lines), then the type badge, an extra
// badge, an optional description and optional statistics (clip count and total duration).
class PlaylistHeaderTitle final : public QWidget {
    Q_OBJECT
public:
    struct TypeBadge {
        QString icon;
        QString label;
        bool isHighlighted = false;
    };
    struct Stats {
        int64_t clipCount = 0;
        QString totalDuration;
    };
    PlaylistHeaderTitle(const QString& name, std::optional<TypeBadge> typeBadge, std::optional<QString> description,
                        std::optional<Stats> stats, QWidget* extraBadge = nullptr, QWidget* parent = nullptr);
    QLabel* nameLabel() const { return name_; }
    // For tests: the texts of the badge line.
    // The texts of the badge line in order (the type badge's label, "·", the description, the
    // count and the duration), for tests and accessibility.
    QStringList badgeLineTexts() const;

private:
    QLabel* name_;
    QWidget* badgeLine_;
};

// The stage of a playlist without clips: where clips come from, and a way back to the entries
// taken out of it.
class EmptyPlaylistPlaceholder final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPlaylistPlaceholder(std::function<void()> onRestoreRemoved, QWidget* parent = nullptr);
    // For tests: the restore button.
    QAbstractButton* restoreButton() const { return restore_; }

private:
    QAbstractButton* restore_;
};

} // namespace vantorel
