#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace vantorel {

class ElidedLabel;

// The head of the playlist library column: "PLAYLISTS", the "New" button, a slot for a dock
// control, an optional collapse button, the tagline and a divider.
class PlaylistLibraryHeader final : public QWidget {
    Q_OBJECT
public:
    PlaylistLibraryHeader(double horizontalPadding, std::function<void()> onNew, std::function<void()> onCollapse = {},
                          QWidget* dock = nullptr, QWidget* parent = nullptr);
    QAbstractButton* newButton() const { return new_; }
    QAbstractButton* collapseButton() const { return collapse_; } // null without onCollapse
    // For tests: whether the new-playlist button shows its word.
    // Whether the "New" button shows its word (false: the plus alone).
    bool newShowsWord() const;
    // The title row's inset from then on follows the header's width (the column's).
    void followWidth(std::function<double(double width)> padding);
    int horizontalPadding() const; // for tests: the title row's inset

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHorizontalPadding(double padding);

    QAbstractButton* new_ = nullptr;
    QAbstractButton* collapse_ = nullptr;
    QHBoxLayout* titleRow_ = nullptr;
    std::function<double(double width)> paddingForWidth_;
    int wordWidth_ = 0; // the button with its word
};

// What the column shows without playlists: a clipboard, "No playlists yet" and the screen's hint.
class PlaylistLibraryEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit PlaylistLibraryEmptyState(const QString& hint, QWidget* parent = nullptr);
    // For tests: the hint under the title.
    QLabel* hintLabel() const { return hint_; }

private:
    QLabel* hint_;
};

// The frame of one playlist row: selection and drop-target looks, a click that selects and a
// delete button shown while hovered or selected. The title and subtitle are the screen's views.
class PlaylistRowShell final : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        bool isSelected = false;
        bool isDropTargeted = false;
        std::function<void()> onTap;
        std::function<void()> onDelete;
    };
    PlaylistRowShell(Fields fields, QWidget* title, QWidget* subtitle, QWidget* parent = nullptr);
    void setFields(Fields fields);
    // For tests: the row's delete button.
    QAbstractButton* deleteButton() const { return delete_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    Fields fields_;
    QAbstractButton* delete_ = nullptr;
    bool hovering_ = false;
};

// A playlist's name as a row title.
class PlaylistRowTitle final : public QWidget {
    Q_OBJECT
public:
    explicit PlaylistRowTitle(const QString& name, QWidget* parent = nullptr);
    ElidedLabel* label() const { return name_; }

private:
    ElidedLabel* name_;
};

// A row's second line: the purpose, the clip count and the type badge; as the column narrows
// the badge goes first, then the count.
class PlaylistRowSubtitle final : public QWidget {
    Q_OBJECT
public:
    struct TypeBadge {
        QString icon;
        QString label;
        bool isHighlighted = false;
    };
    PlaylistRowSubtitle(const QString& purpose, int64_t clipCount, std::optional<TypeBadge> typeBadge,
                        QWidget* parent = nullptr);
    // "1 clip", "0 clips", "12 clips".
    static QString countText(int64_t clipCount);
    // Its texts over `ground` (a selected row's tint), each kept readable there.
    void readOn(const QColor& ground);
    // 1: purpose, count and badge; 2: purpose and count; 3: purpose alone.
    int candidate() const { return candidate_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QWidget* count_ = nullptr;
    QWidget* badge_ = nullptr;
    ElidedLabel* purpose_ = nullptr;
    std::vector<std::pair<QLabel*, QColor>> inks_; // each text with its colour
    int candidate_ = 1;
};

} // namespace vantorel
