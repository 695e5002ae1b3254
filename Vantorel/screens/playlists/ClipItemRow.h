#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "screens/playlists/ItemRowFrame.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "screens/timeline/DoubleClickWindow.h"

class QLabel;

namespace vantorel {

class ElidedLabel;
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

// What the row's clicks do beyond the shared ones; every one is the caller's.
struct ClipRowActions : ItemRowActions {
    std::function<void()> onPlay;
    std::function<void()> onEditTitle;
    std::function<void()> onToggleStar;
};

// One clip of a playlist: index, colour stripe, reorder handle, title (or an inline editor),
// badges, an optional notes line and, on hover, notes, star and "More actions". A second click
// on the row plays, on the title edits it; Shift or Ctrl makes every click a single one.
class ClipItemRow final : public ItemRowFrame {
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
    QLabel* notesLine() const { return notesText_; }

    // For tests: the row's parts and what it shows.
    DoubleClickWindow<ClickTarget>& clickMemory() { return clicks_; }
    bool hasStripe() const;
    // The badges the badge line shows at the current width: 3 all, 2 without the game badge, 1
    // without the game and category badges.
    int badgeCandidate() const { return candidate_; }
    ElidedLabel* titleLabel() const { return title_; }
    RowSymbolButton* starButton() const { return star_; }
    QWidget* notesRow() const { return notesRow_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const ItemRowActions& rowActions() const override { return actions_; }
    bool rowSelected() const override { return model_.isSelected; }

private:
    void build();
    // Shows the model; the badge line is built again only with `badges`.
    void refresh(bool badges = true);
    void rebuildBadges();
    void fitBadges();

    ClipRowModel model_;
    ClipRowActions actions_;
    QPointer<QWidget> titleEditor_;
    DoubleClickWindow<ClickTarget> clicks_;
    int candidate_ = 3;
    QWidget* stripe_ = nullptr;
    ElidedLabel* title_ = nullptr;
    RowSymbolButton* star_ = nullptr;
    std::shared_ptr<QString> starTip_;
    QWidget* badgeLine_ = nullptr;
    QWidget* categoryBadge_ = nullptr;
    QWidget* gameBadge_ = nullptr;
    QWidget* notesRow_ = nullptr;
    QLabel* notesText_ = nullptr;
};

} // namespace vantorel
