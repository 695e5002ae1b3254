#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace vantorel {

class ClipNavigationState;

// The column beside the clip player's video: the clips in play order, the current one marked, a
// star per clip and, for the clips of one player, tick boxes with Select All and Starred. It
// keeps nothing of its own: the owner answers every click.
class ClipPlayerClipList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kRowHeight = 52;
    static constexpr int kRowSpacing = 2;

    // `ticking`: the list shows tick boxes and tick controls.
    ClipPlayerClipList(std::vector<Clip> clips, ClipNavigationState& navigation, bool ticking, QWidget* parent = nullptr);

    std::function<void(int index)> onSelect;
    std::function<void(const Clip& clip)> onToggleStar;
    std::function<void(const std::set<std::string>& ticked)> onTickedChanged;

    void setStarredIds(std::set<std::string> ids);
    void setTicked(std::set<std::string> ids);
    const std::set<std::string>& starredIds() const { return starred_; } // for tests
    const std::set<std::string>& ticked() const { return ticked_; }

    // What a click at a point of the rows lands on.
    enum class Part { none, row, tick, star };
    struct Hit {
        int index = -1;
        Part part = Part::none;
    };
    Hit hitTest(QPoint rowsPoint) const;
    // The rows widget, for clicks in tests.
    QWidget* rows() const { return rows_; }
    QRect rowRect(int index) const;
    QPushButton* selectAllButton() const { return selectAll_; } // for tests
    QString badgeText() const;
    QString lengthText() const;
    QString spanText(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintRows(QPainter& painter);
    void refreshHeader();
    void followCurrent();
    void click(QPoint at);
    void writeTicked(std::set<std::string> ticked);

    std::vector<Clip> clips_;
    ClipNavigationState& navigation_;
    bool ticking_;
    int seenIndex_ = 0;
    std::set<std::string> starred_;
    std::set<std::string> ticked_;
    QLabel* badge_;
    QLabel* title_;
    QLabel* length_;
    QPushButton* selectAll_ = nullptr;
    QPushButton* starredOnly_ = nullptr;
    QScrollArea* scroll_;
    QWidget* rows_;
};

} // namespace vantorel
