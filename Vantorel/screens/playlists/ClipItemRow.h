#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "screens/playlists/PlaylistRowRules.h"
#include "screens/timeline/DoubleClickWindow.h"

class QLabel;

namespace vantorel {

class ElidedLabel;
class MetadataBadge;
class ReorderHandle;
class RowHoverControls;
class RowIndexBadge;
class RowNotesButton;
class RowOverflowButton;
class RowSymbolButton;

// What one clip row shows. Equal models draw the same row, so a list redraws a row only when
// its model changes; `revision` carries changes no other field shows (a trim that keeps the
// duration text).
struct ClipRowModel {
    struct GameBadge {
        std::string icon; // "sportscourt" on the playlist screen
        std::string text;
        bool operator==(const GameBadge&) const = default;
    };
    struct NumberBadge {
        std::string text;
        std::string colorHex;
        bool operator==(const NumberBadge&) const = default;
    };
    std::string id;
    int64_t index = 1;
    bool canMoveUp = false;
    bool canMoveDown = false;
    std::string title;
    std::string durationText;
    std::string notes;
    std::optional<std::string> rowColorHex;
    std::optional<NumberBadge> categoryBadge;
    std::optional<GameBadge> gameBadge;
    bool isUnavailable = false;
    bool hasVoiceNote = false;
    std::optional<bool> isStarred; // none: no star offered
    bool isSelected = false;
    bool isMultiSelected = false;
    bool isEditingTitle = false;
    std::string revision;
    bool operator==(const ClipRowModel&) const = default;
};

// What the row's clicks do; every one is the caller's.
struct ClipRowActions {
    std::function<void()> onSelect;
    std::function<void()> onFocus; // before a hover control acts on an unselected row; none: onSelect
    std::function<void()> onPlay;
    std::function<void()> onEditTitle;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    std::function<void()> onEditNotes;
    std::function<void()> onToggleStar;
    std::vector<PlaylistRowRules::RowMenuItem> overflow;
};

// One clip of a playlist: index, colour stripe, reorder handle, title (or an inline editor),
// badges, an optional notes line and, on hover, notes, star and "More actions". A second click
// on the row plays, on the title edits it; Shift or Ctrl makes every click a single one.
class ClipItemRow final : public QWidget {
    Q_OBJECT
public:
    using ClickTarget = PlaylistRowRules::ClickTarget;

    ClipItemRow(ClipRowModel model, ClipRowActions actions, QWidget* titleEditor = nullptr, QWidget* parent = nullptr);
    // Takes new values; false when the model equals the drawn one (nothing redrawn).
    bool update(ClipRowModel model, ClipRowActions actions);
    const ClipRowModel& model() const { return model_; }

    // A single click on a target at `now` (seconds), through the click rule.
    void click(ClickTarget target, double now, bool modifierHeld);
    // What a click at `at` (the row's coordinates) lands on: only the title's text is the title.
    ClickTarget targetAt(const QPoint& at) const;
    QWidget* titleEditor() const { return titleEditor_; }
    DoubleClickWindow<ClickTarget>& clickMemory() { return clicks_; }

    bool isHoveringRow() const { return hoveringRow_; }
    bool controlsShown() const;
    bool hasStripe() const;
    // The badges the badge line shows at the current width: 3 all, 2 without the game badge, 1
    // without the game and category badges.
    int badgeCandidate() const { return candidate_; }
    ReorderHandle* reorderHandle() const { return handle_; }
    RowIndexBadge* indexBadge() const { return index_; }
    ElidedLabel* titleLabel() const { return title_; }
    RowNotesButton* notesButton() const { return notes_; }
    RowSymbolButton* starButton() const { return star_; }
    RowOverflowButton* overflowButton() const { return overflow_; }
    QLabel* notesLine() const { return notesText_; }
    QWidget* notesRow() const { return notesRow_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Shows the model; the badge line is built again only with `badges`.
    void refresh(bool badges = true);
    void rebuildBadges();
    void fitBadges();
    void focusThen(const std::function<void()>& action);
    void syncControls();

    ClipRowModel model_;
    ClipRowActions actions_;
    QPointer<QWidget> titleEditor_;
    DoubleClickWindow<ClickTarget> clicks_;
    bool hoveringRow_ = false;
    int candidate_ = 3;
    QWidget* stripe_ = nullptr;
    ReorderHandle* handle_ = nullptr;
    RowIndexBadge* index_ = nullptr;
    ElidedLabel* title_ = nullptr;
    RowHoverControls* controls_ = nullptr;
    RowNotesButton* notes_ = nullptr;
    RowSymbolButton* star_ = nullptr;
    std::shared_ptr<QString> starTip_;
    RowOverflowButton* overflow_ = nullptr;
    QWidget* badgeLine_ = nullptr;
    QWidget* categoryBadge_ = nullptr;
    QWidget* gameBadge_ = nullptr;
    QWidget* notesRow_ = nullptr;
    QLabel* notesText_ = nullptr;
};

} // namespace vantorel
