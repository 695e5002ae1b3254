#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QVariantMap>

#include "records/Moment.h"

namespace vantorel {

// Turns a finished live recording into a new analysis: a bundle named after the moment, one game,
// the video copied in, the tagged moments written, the analysis opened on VelView. Handled once per
// application, however many windows are open. The recording itself is never moved or deleted.
struct LiveCaptureHandOff {
    static constexpr const char* kNotification = "OpenLiveCaptureInAnalysis";

    struct Outcome {
        std::string projectId; // empty when no analysis was made
        bool videoImported = false;
        int momentsWritten = 0;
        int momentsSkipped = 0;
    };

    // "Live Capture 03-03-2026 19.05".
    static std::string analysisName(const QDateTime& when);
    // Observes the notification once for the whole application.
    static void install();
    // One delivery: `userInfo` holds "videoURL" (a path or file URL) and "moments" (a list of Moment).
    static Outcome handle(const QVariantMap& userInfo, const QDateTime& now = QDateTime::currentDateTime());
    // Opens the new analysis where the user works; replaced by tests.
    static std::function<void(const std::string& projectId)> openAnalysis;
};

} // namespace vantorel

Q_DECLARE_METATYPE(vantorel::Moment)
Q_DECLARE_METATYPE(std::vector<vantorel::Moment>)
