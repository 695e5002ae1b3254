#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/ClipNavigation.h"

namespace vantorel {

// The clip player's list and which clip is current, shared by its window, view, clip list and
// companion bar. Main thread only.
class ClipNavigationState : public QObject {
    Q_OBJECT
public:
    // Clamps the start index into the list; an empty list holds the "No Clip" placeholder.
    ClipNavigationState(std::vector<Clip> clips, int initialIndex, QObject* parent = nullptr);

    const std::vector<Clip>& clips() const { return clips_; }
    int currentIndex() const { return currentIndex_; }
    const Clip& currentClip() const { return currentClip_; }
    bool lastAutoPlay() const { return lastAutoPlay_; }
    const ClipNavigationEvent& lastEvent() const { return lastEvent_; }
    void setLastAutoPlay(bool value);

    // Moves to a clip; an index outside the list does nothing. The current index publishes again.
    void selectClip(int index, bool autoPlay, ClipNavigationEvent event);
    // The clip at `index` takes the new range (a trimmed clip); nothing is stored.
    void updateClipRange(int index, int64_t startMs, int64_t endMs);

    // Told the id of every clip moved to; the window's panel bridge follows it where one is wired.
    static std::function<void(const std::string& clipId)> clipNavigated;

signals:
    void currentIndexChanged(int index);
    void currentClipChanged();
    void lastAutoPlayChanged(bool value);

private:
    std::vector<Clip> clips_;
    int currentIndex_ = 0;
    Clip currentClip_;
    bool lastAutoPlay_ = true;
    ClipNavigationEvent lastEvent_;
};

} // namespace vantorel
