#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "engines/court/CalibrationState.h"
#include "ui/GlobalToast.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace vantorel {

class CourtDiagramView;
class CalibrationFrameArea;
class FrameExtractor;

// The screen on which the user calibrates the heatmap court on still frames of one game video:
// one candidate frame at a time, large, a click per landmark, a diagram of what is placed, and
// the save, back, skip, more-frames and finish controls. All rules live in CalibrationState.
class CalibrationWizardView final : public QWidget {
    Q_OBJECT
public:
    // Frames come from the video file by exact decoding on a worker thread, through the frame
    // cache; tests may hand in
    // their own (called on the main thread, answering through the callback).
    using FrameLoader = std::function<void(const std::filesystem::path& video, double seconds,
                                           std::function<void(std::optional<QImage>)> done)>;
    // Asks the engine for more candidate times (the heatmap model's by default).
    using CandidateSource = std::function<void(const std::filesystem::path& video, int count, QObject* context,
                                               std::function<void(std::optional<std::vector<double>>,
                                                                  std::optional<ToastText>)>)>;

    CalibrationWizardView(CalibrationState& state, std::filesystem::path videoFile, std::function<void()> onCancel,
                          std::function<void()> onFinish, QWidget* parent = nullptr, FrameLoader loader = {},
                          CandidateSource candidates = {});
    ~CalibrationWizardView() override;

    // The picture's aspect-fit rectangle inside `bounds` (the bounds themselves for an empty picture).
    static QRectF fitRect(QSizeF picture, QRectF bounds);
    // A click at (u, v) of the picture (0…1 from its top-left): takes back a marker nearer than
    // 0.008 × the picture's width, else places the target; outside the picture nothing.
    static void handleTap(CalibrationState& state, QPointF uv, QSizeF imageSize);

    const std::optional<QImage>& frameImage() const { return frameImage_; } // for tests
    bool frameLoadFailed() const { return frameLoadFailed_; } // for tests

    void cancel();
    void requestStartOver();
    void skipFrame();
    void requestMoreFrames();

private:
    void loadFrameImage();
    void refresh();

    CalibrationState& state_;
    std::filesystem::path videoFile_;
    std::function<void()> onCancel_;
    std::function<void()> onFinish_;
    FrameLoader loader_;
    std::unique_ptr<FrameExtractor> extractor_;
    CandidateSource candidates_;
    std::optional<QImage> frameImage_;
    bool frameLoadFailed_ = false;
    bool loadingMoreFrames_ = false;
    int64_t loadingIndex_ = -1;
    uint64_t loadTicket_ = 0;

    QLabel* frameCount_ = nullptr;
    QWidget* progressDots_ = nullptr;
    QPushButton* startOver_ = nullptr;
    QStackedLayout* frameStack_ = nullptr;
    CalibrationFrameArea* frameArea_ = nullptr;
    CourtDiagramView* diagram_ = nullptr;
    QLabel* prompt_ = nullptr;
    QPushButton* cantSee_ = nullptr;
    QPushButton* undo_ = nullptr;
    QLabel* placedCount_ = nullptr;
    QLabel* accuracy_ = nullptr;
    QLabel* sampling_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* skip_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* moreFrames_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* finishAnyway_ = nullptr;
    QPushButton* finish_ = nullptr;
};

} // namespace vantorel
