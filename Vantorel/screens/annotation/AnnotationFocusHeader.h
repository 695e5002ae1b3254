#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "engines/annotation/AnnotationClipFocus.h"
#include "records/Game.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vantorel {

class NavigationState;
class SyncedVideoPlayerManager;

namespace AnnotationFocusHeaderRules {
// The game a header names: the key game among the project's, else the current game, else "Game".
std::string gameLabel(const std::optional<std::string>& keyGameId, const std::vector<Game>& projectGames,
                      const std::optional<Game>& currentGame);
// "Press · Item 3 of 12 · 00:10–00:20 · Game 1": the playlist part only for a playlist's clip.
std::string detailLine(const AnnotationClipFocus& focus, const std::string& gameLabel);
// Whether the playhead lies on the clip, 40 ms of slack at both ends.
bool isInside(double playheadSeconds, const AnnotationClipFocus& focus);
} // namespace AnnotationFocusHeaderRules

// The strip over a drawing area that names what new drawings belong to: the whole game, or a
// clip with its place, time and game. On the annotation screen it warns when the playhead has
// left the clip and offers "Whole game".
class AnnotationFocusHeader : public QWidget {
    Q_OBJECT
public:
    AnnotationFocusHeader(NavigationState& navigation, SyncedVideoPlayerManager& players, QWidget* parent = nullptr);

    void setFocus(std::optional<AnnotationClipFocus> focus, std::optional<std::string> gameId);
    std::function<void(int64_t ms)> goToClip;
    std::function<void()> wholeGame; // shows the "Whole game" button when set
    bool warnsOutside = false;
    void refresh();
    void followPlayhead(double seconds);

    QString titleText() const;
    QString detailText() const; // for tests
    bool isChipShown() const; // for tests
    QPushButton* chip() const { return chip_; }

protected:
    NavigationState& navigation() const { return navigation_; }

private:
    NavigationState& navigation_;
    std::optional<AnnotationClipFocus> focus_;
    std::optional<std::string> gameId_;
    QLabel* annotating_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* badge_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* chip_ = nullptr;
    QPushButton* wholeGame_ = nullptr;
};

// The annotation screen's header: the window's clip focus with the warning and "Whole game".
class AnnotationTargetHeader : public AnnotationFocusHeader {
    Q_OBJECT
public:
    AnnotationTargetHeader(NavigationState& navigation, SyncedVideoPlayerManager& players, QWidget* parent = nullptr);

private:
    void follow();
};

} // namespace vantorel
