/*
 * Lays out one video cell for each selected camera angle in rows, and reuses the cells whose angle
 * stays selected. setAngles() drops stale cells, picks a player for each remaining angle, rebuilds
 * rows_ and ends in place(), which turns rows_ into geometry; a resize runs place() alone. cells_
 * owns the lookup by angle name, while rows_ holds just the names, so place() goes through cell()
 * and skips a view that is gone. Presses on a cell or its laser pass through eventFilter(), which
 * takes keyboard focus away.
 */
#include "screens/video/MultiAngleVideoGrid.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <set>

#include "records/CameraAngle.h"
#include "records/VideoGridLayout.h"
#include "screens/laser/DragTrackingView.h"
#include "screens/video/PausedFrameLaser.h"
#include "screens/video/VideoPlayerView.h"
#include "ui/ScaledFont.h"

namespace vantorel {

namespace {

constexpr int kGap = 2;

} // namespace

MultiAngleVideoGrid::MultiAngleVideoGrid(QWidget* parent) : QWidget(parent) {}

VideoPlayerView* MultiAngleVideoGrid::cell(const std::string& angle) const {
    const auto it = cells_.find(angle);
    return it == cells_.end() ? nullptr : it->second.data();
}

void MultiAngleVideoGrid::setAngles(const std::set<std::string>& selectedAngles,
                                    const std::map<std::string, MediaPlayer*>& anglePlayers,
                                    MediaPlayer* fallbackPlayer) {
    // Deleting the view also deletes its label and laser, which are its children. erase() returns
    // the next entry, so the iterator advances in the other branch only.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (!selectedAngles.contains(it->first)) {
            delete it->second.data();
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    const std::vector<std::string> order(selectedAngles.begin(), selectedAngles.end()); // sorted
    rows_.clear();
    // A player has one picture (one renderer): the first cell to show it draws it, and another
    // angle falling back on it keeps its place in the grid with an empty picture.
    std::set<MediaPlayer*> drawn;
    // Players mapped to a selected angle are claimed before any row is built, so a fallback cell
    // earlier in the order cannot take their picture. With angles a and b, b mapped to P and P
    // also the fallback, a gets an empty picture and b draws P.
    for (const auto& [id, player] : anglePlayers)
        if (player && selectedAngles.contains(id)) drawn.insert(player);
    for (const auto& row : angleGridRows(static_cast<int>(order.size()))) {
        std::vector<std::string> ids;
        for (int i : row) {
            const std::string& id = order[static_cast<size_t>(i)];
            const auto found = anglePlayers.find(id);
            MediaPlayer* player = found != anglePlayers.end() ? found->second : fallbackPlayer;
            MediaPlayer* shown = player;
            if (found == anglePlayers.end() && player && !drawn.insert(player).second) shown = nullptr;
            // A null entry in the map does not use the fallback, so it ends here too. The lookup
            // by [] may insert an empty pointer, which deletes harmlessly and is erased at once.
            if (!player) {
                delete cells_[id].data();
                cells_.erase(id);
                continue; // an angle without any player has no cell; its row's others take the space
            }
            auto& view = cells_[id];
            if (!view) {
                view = new VideoPlayerView(this);
                view->installEventFilter(this);
                // The stored angle ("sideline") shown by its proper name, in the user's language.
                auto* label = new QLabel(QString::fromStdString(angleDisplayName(id)), view);
                label->setFont(scaledSystemFont(11, QFont::DemiBold));
                label->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,179); border-radius: 4px; padding: 4px 8px;"));
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                label->move(8, 8);
                // The laser over paused frames, with a state of its own unless this player is projected.
                auto* laser = new PausedFrameLaser(shown, view);
                // The laser lies over the view, so presses that land on its tracker need the
                // filter as well.
                laser->tracker()->installEventFilter(this);
                laser->show();
                // The laser was created after the label and would cover it.
                label->raise();
                view->show();
            }
            // Runs for reused cells too, since the player behind an angle may have changed while
            // its view stayed.
            view->setPlayer(shown);
            if (auto* laser = view->findChild<PausedFrameLaser*>()) laser->setPausedPlayer(shown);
            ids.push_back(id);
        }
        rows_.push_back(std::move(ids));
    }
    place();
}

void MultiAngleVideoGrid::place() {
    const int rowCount = static_cast<int>(rows_.size());
    if (rowCount == 0) return;
    // Integer division: 602 high with two rows gives (602 - 2) / 2 = 300, and the second row
    // starts at 302. A row left empty by setAngles() still counts towards the height.
    const int rowHeight = (height() - kGap * (rowCount - 1)) / rowCount;
    for (int r = 0; r < rowCount; ++r) {
        const auto& row = rows_[static_cast<size_t>(r)];
        if (row.empty()) continue;
        const int n = static_cast<int>(row.size());
        const int cellWidth = (width() - kGap * (n - 1)) / n;
        for (int c = 0; c < n; ++c)
            if (VideoPlayerView* view = cell(row[static_cast<size_t>(c)])) {
                view->setGeometry(c * (cellWidth + kGap), r * (rowHeight + kGap), cellWidth, rowHeight);
                if (auto* laser = view->findChild<PausedFrameLaser*>()) laser->setGeometry(view->rect());
            }
    }
}

void MultiAngleVideoGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool MultiAngleVideoGrid::eventFilter(QObject* watched, QEvent* event) {
    // Focus in another window is left alone. The base class's result is returned, so the press
    // still reaches the widget it was meant for.
    if (event->type() == QEvent::MouseButtonPress)
        if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window())
            focused->clearFocus(); // ends text editing; nothing else happens
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
