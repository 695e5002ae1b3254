/*
 * Collects matching picture and court positions, one video frame at a time. targetLandmark decides
 * which landmark the next point belongs to, so place needs only a position. A successful place,
 * skipTarget, undo or reselect goes through endEdit, which drops a pending warning and announces
 * the change. Placing or removing a point also clears the frame's saved mark, and saveFrame sets
 * it again after consulting residualCheck. Frames without that mark count neither in anchoredEnds
 * nor in what writeAnchors stores.
 */
#include "engines/court/CalibrationState.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "court/Homography.h"
#include "services/AppLanguage.h"
#include "support/AtomicFile.h"

namespace vantorel {

namespace fs = std::filesystem;

// Earlier frames stay at the front of frames_, so preloadedFrameCount_ is also the index where new
// ones begin; startOver relies on that.
CalibrationState::CalibrationState(const std::vector<double>& candidateTimes, bool uniformSampling,
                                   std::vector<Frame> preloaded, QObject* parent)
    : QObject(parent), startedAt_(Date::now()), frames_(std::move(preloaded)), uniformSampling_(uniformSampling),
      preloadedFrameCount_(static_cast<int64_t>(frames_.size())) {
    // Candidates are compared with this copy and not with each other, so two close candidates both
    // stay, and push_back cannot disturb the range being searched.
    const auto earlier = frames_;
    for (const double t : candidateTimes)
        if (std::none_of(earlier.begin(), earlier.end(), [t](const Frame& f) { return std::abs(f.time - t) < kMinimumGapSeconds; }))
            frames_.push_back(Frame::fresh(t));
    // Opens on the first new frame: 3 earlier and 5 added frames give min(7, 3) = 3. If no
    // candidate was added, min(2, 3) = 2 is the last earlier frame.
    frameIndex_ = std::min(static_cast<int64_t>(frames_.size()) - 1, preloadedFrameCount_);
    if (frameIndex_ < 0) {
        // Callers always hand in a time or a frame; keep the invariant even if one did not.
        frames_.push_back(Frame::fresh(0));
        frameIndex_ = 0;
    }
}

std::vector<CalibrationState::Frame> CalibrationState::loadFrames(const fs::path& anchorsFile) {
    std::ifstream in(anchorsFile, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<Frame> out;
    // Skipped landmarks are not written by writeAnchors, so a loaded frame starts with none and
    // asks for them again.
    for (auto& read : HeatmapAnchors::read(text.str()))
        out.push_back({read.time, std::move(read.picked), {}, std::move(read.order), true});
    return out;
}

void CalibrationState::writeAnchors(const fs::path& anchorsFile) const {
    std::vector<AnchorFrame> saved;
    for (const auto& f : frames_)
        if (f.saved) saved.push_back({f.time, f.picked, f.order});
    if (const auto error = writeFileReplacing(anchorsFile, HeatmapAnchors::write(saved))) throw std::system_error(error);
}

int64_t CalibrationState::savedFrameCount() const {
    return std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) { return f.saved; });
}

// A saved frame counts for an end by the mean court x of its landmarks. Marks at 4 and 10 average
// 7 and give the left end; 10 and 14 average 12, between the two limits, and give neither.
std::set<CalibrationState::CourtEnd> CalibrationState::anchoredEnds() const {
    std::set<CourtEnd> ends;
    for (const auto& f : frames_) {
        if (!f.saved) continue;
        double sum = 0;
        int count = 0;
        for (const auto& [id, p] : f.picked)
            if (const auto* landmark = HeatmapLandmark::lookup(id)) {
                sum += landmark->court.x;
                ++count;
            }
        // Without a known landmark there is no mean, and the division below would be by zero.
        if (count == 0) continue;
        const double mean = sum / count;
        if (mean < kLeftEndMetres) ends.insert(CourtEnd::left);
        if (mean > kRightEndMetres) ends.insert(CourtEnd::right);
    }
    return ends;
}

// A landmark just undone or reselected comes first. Otherwise it is the first one in list order
// that is neither placed nor skipped, and null once none remains, which makes place and skipTarget
// do nothing.
const HeatmapLandmark* CalibrationState::targetLandmark() const {
    if (reselected_)
        if (const auto* landmark = HeatmapLandmark::lookup(*reselected_)) return landmark;
    const Frame& f = current();
    for (const auto& landmark : HeatmapLandmark::all())
        if (!f.picked.contains(landmark.id) && !f.skipped.contains(landmark.id)) return &landmark;
    return nullptr;
}

std::map<std::string, CalibrationState::DotState> CalibrationState::dotStates() const {
    std::map<std::string, DotState> dots;
    for (const auto& [id, p] : current().picked) dots[id] = DotState::placed;
    for (const auto& id : current().skipped) dots[id] = DotState::skipped;
    if (const auto* target = targetLandmark()) dots[target->id] = DotState::target;
    return dots;
}

QString CalibrationState::saveButtonTitle() const {
    const size_t n = current().picked.size();
    if (n >= kPointsToSave) return localized(saveAnywayArmed_ ? "Save anyway" : "Save frame");
    // Cannot wrap below zero, since n is under kPointsToSave here. Three placed points leave 1 and
    // the singular text.
    const size_t more = kPointsToSave - n;
    return localized("Save frame (%lld more point%@)", {static_cast<long long>(more), std::string(more == 1 ? "" : "s")});
}

QString CalibrationState::endsStatusText() const {
    // Each end is a text of its own: the status sits among French and Spanish texts too.
    const auto ends = anchoredEnds();
    const QString left = localized(ends.contains(CourtEnd::left) ? "Left end \u2713" : "Left end needed");
    const QString right = localized(ends.contains(CourtEnd::right) ? "Right end \u2713" : "Right end needed");
    return left + QStringLiteral(" \u00b7 ") + right;
}

// A warning describes the points as they were, so an edit disarms "Save anyway" and the next save
// checks afresh. Without an argument the reselection ends too.
void CalibrationState::endEdit(std::optional<std::string> reselect) {
    reselected_ = std::move(reselect);
    residualFlag_.reset();
    saveAnywayArmed_ = false;
    emit changed();
}

void CalibrationState::place(GeoPoint point) {
    const auto* target = targetLandmark();
    if (!target) return;
    Frame& f = editable();
    // An id enters the order once, so undo removes exactly one point per step.
    if (!f.picked.contains(target->id)) f.order.push_back(target->id);
    f.picked[target->id] = point;
    f.skipped.erase(target->id);
    f.saved = false;
    endEdit();
}

void CalibrationState::skipTarget() {
    const auto* target = targetLandmark();
    if (!target) return;
    editable().skipped.insert(target->id);
    endEdit();
}

void CalibrationState::undo() {
    Frame& f = editable();
    if (f.order.empty()) return;
    const std::string last = f.order.back();
    f.order.pop_back();
    f.picked.erase(last);
    f.saved = false;
    // The removed landmark becomes the target again, so the next place corrects it.
    endEdit(last);
}

void CalibrationState::reselect(const std::string& landmarkId) {
    Frame& f = editable();
    if (!f.picked.contains(landmarkId)) return;
    f.picked.erase(landmarkId);
    std::erase(f.order, landmarkId);
    f.saved = false;
    endEdit(landmarkId);
}

// Compares each point with where the others predict it and returns the worst. A homography needs
// four pairs, so five points are the fewest that allow leaving one out.
std::optional<CalibrationState::ResidualFlag> CalibrationState::residualCheck() const {
    const Frame& f = current();
    std::vector<std::string> names;
    for (const auto& id : f.order)
        if (f.picked.contains(id)) names.push_back(id);
    if (names.size() < kPointsToCheck) return std::nullopt;
    Homography::Points image, court;
    for (const auto& id : names) {
        image.push_back(f.picked.at(id));
        if (const auto* landmark = HeatmapLandmark::lookup(id)) court.push_back(landmark->court);
    }
    // An id without a known landmark adds no court point; the lists then no longer match index by
    // index, and the check is given up.
    if (image.size() != court.size()) return std::nullopt;
    const auto residuals = Homography::leaveOneOutResiduals(image, court);
    if (!residuals || residuals->empty()) return std::nullopt;
    const auto worst = std::max_element(residuals->begin(), residuals->end());
    return ResidualFlag{names[static_cast<size_t>(worst - residuals->begin())], *worst};
}

// A worst residual above kFlagPixels stops the first attempt and arms the second, which skips the
// check. With 9.5 pixels the first call returns flagged and the next one saves; exactly 8.0 passes
// at once.
CalibrationState::SaveOutcome CalibrationState::saveFrame() {
    if (!canSave()) return SaveOutcome::notReady;
    if (!saveAnywayArmed_)
        if (auto flag = residualCheck(); flag && flag->pixels > kFlagPixels) {
            residualFlag_ = std::move(flag);
            saveAnywayArmed_ = true;
            emit changed();
            return SaveOutcome::flagged;
        }
    editable().saved = true;
    residualFlag_.reset();
    saveAnywayArmed_ = false;
    advance();
    // On the last frame advance returns without a signal, so the saved mark is announced here.
    emit changed();
    return SaveOutcome::saved;
}

// Leaves the warning and its armed state alone, so saveFrame and skipFrame clear them before they
// call it.
void CalibrationState::advance() {
    if (isLastFrame()) return;
    ++frameIndex_;
    reselected_.reset();
    emit changed();
}

void CalibrationState::goBack() {
    if (frameIndex_ == 0) return;
    --frameIndex_;
    endEdit();
}

void CalibrationState::skipFrame() {
    residualFlag_.reset();
    saveAnywayArmed_ = false;
    if (isLastFrame()) return emit changed();
    advance();
}

bool CalibrationState::farFromEveryFrame(double time) const {
    return std::none_of(frames_.begin(), frames_.end(),
                        [time](const Frame& f) { return std::abs(f.time - time) < kMinimumGapSeconds; });
}

int CalibrationState::appendFrames(const std::vector<double>& times) {
    std::vector<double> kept;
    // Times are tested before any is added, so only existing frames keep them out: with a frame at
    // 10, the times 11, 20 and 21 add both 20 and 21.
    for (const double t : times)
        if (farFromEveryFrame(t)) kept.push_back(t);
    for (const double t : kept) frames_.push_back(Frame::fresh(t));
    if (!kept.empty()) emit changed();
    return static_cast<int>(kept.size());
}

void CalibrationState::replaceCurrentTime(double time) {
    // Placed points are pixel positions in the picture at the old time and would be wrong at
    // another.
    if (!current().picked.empty()) return;
    editable().time = time;
    emit changed();
}

void CalibrationState::startOver() {
    if (preloadedFrameCount_ == 0) return;
    const auto count = std::min(static_cast<size_t>(preloadedFrameCount_), frames_.size());
    std::vector<Frame> fresh;
    // The times are copied before the erase below, as they are needed if no other frame is left.
    for (size_t i = 0; i < count; ++i) fresh.push_back(Frame::fresh(frames_[i].time));
    frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(count));
    if (frames_.empty()) frames_ = std::move(fresh);
    // From here no frame counts as earlier, so a second call returns at once.
    preloadedFrameCount_ = 0;
    frameIndex_ = 0;
    endEdit();
}

} // namespace vantorel
