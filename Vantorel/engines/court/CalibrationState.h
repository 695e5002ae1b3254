#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "court/HeatmapCourt.h"
#include "support/Date.h"

namespace vantorel {

// One heatmap calibration run of the wizard: the candidate frames, what was placed or skipped on
// each, the frame on screen, the landmark asked for next, and the accuracy check with its
// "Save anyway". Main thread only; `changed` follows every published change.
class CalibrationState : public QObject {
    Q_OBJECT
public:
    struct Frame {
        double time = 0; // seconds from the start of the video file
        std::map<std::string, GeoPoint> picked; // frame pixels, y down
        std::set<std::string> skipped;
        std::vector<std::string> order; // placing order; undo takes the last
        bool saved = false;
        bool operator==(const Frame&) const = default;
        static Frame fresh(double time) { return {time, {}, {}, {}, false}; }
    };
    struct ResidualFlag {
        std::string landmarkName; // the landmark id with the largest residual
        double pixels = 0;
        bool operator==(const ResidualFlag&) const = default;
    };
    enum class CourtEnd { left, right };
    enum class DotState { target, placed, skipped };
    enum class SaveOutcome { notReady, flagged, saved };

    static constexpr double kMinimumGapSeconds = 2.0;
    static constexpr size_t kPointsToSave = 4;
    static constexpr size_t kPointsToCheck = 5;
    static constexpr double kFlagPixels = 8.0;
    static constexpr double kLeftEndMetres = 11.1;
    static constexpr double kRightEndMetres = 16.9;

    // At least one candidate time or one earlier frame. Earlier frames come sorted by time and saved.
    CalibrationState(const std::vector<double>& candidateTimes, bool uniformSampling, std::vector<Frame> preloaded,
                     QObject* parent = nullptr);

    // The saved frames of an anchors file, sorted by time; none when it is missing or unreadable.
    static std::vector<Frame> loadFrames(const std::filesystem::path& anchorsFile);
    // Writes the saved frames whole (beside, then renamed); throws a LocalizedError on failure.
    void writeAnchors(const std::filesystem::path& anchorsFile) const;

    Date startedAt() const { return startedAt_; }
    const std::vector<Frame>& frames() const { return frames_; }
    int64_t frameIndex() const { return frameIndex_; }
    const Frame& current() const { return frames_[static_cast<size_t>(frameIndex_)]; }
    const std::optional<ResidualFlag>& residualFlag() const { return residualFlag_; }
    bool saveAnywayArmed() const { return saveAnywayArmed_; } // for tests
    bool uniformSampling() const { return uniformSampling_; }
    int64_t preloadedFrameCount() const { return preloadedFrameCount_; }

    bool isLastFrame() const { return frameIndex_ + 1 == static_cast<int64_t>(frames_.size()); }
    int64_t savedFrameCount() const;
    std::set<CourtEnd> anchoredEnds() const;
    const HeatmapLandmark* targetLandmark() const;
    std::map<std::string, DotState> dotStates() const;
    bool canSave() const { return current().picked.size() >= kPointsToSave; }
    QString saveButtonTitle() const;
    QString endsStatusText() const;

    void place(GeoPoint point);
    void skipTarget();
    void undo();
    void reselect(const std::string& landmarkId);
    SaveOutcome saveFrame();
    std::optional<ResidualFlag> residualCheck() const;
    void advance();
    void goBack();
    // Leaves the frame unsaved: its flag and "Save anyway" go, then the next frame shows.
    void skipFrame();
    // Fresh frames for the times at least 2 s from every frame; how many were added.
    int appendFrames(const std::vector<double>& times);
    // Moves the current frame while nothing is placed on it.
    void replaceCurrentTime(double time);
    // Forgets the earlier run's frames (or brings them back empty when nothing else is left).
    void startOver();

signals:
    void changed();

private:
    Frame& editable() { return frames_[static_cast<size_t>(frameIndex_)]; }
    void endEdit(std::optional<std::string> reselect = std::nullopt);
    bool farFromEveryFrame(double time) const;

    Date startedAt_;
    std::vector<Frame> frames_;
    int64_t frameIndex_ = 0;
    std::optional<std::string> reselected_;
    std::optional<ResidualFlag> residualFlag_;
    bool saveAnywayArmed_ = false;
    bool uniformSampling_ = false;
    int64_t preloadedFrameCount_ = 0;
};

} // namespace vantorel
