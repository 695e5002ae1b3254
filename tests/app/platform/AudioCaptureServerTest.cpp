#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <chrono>
#include <thread>

#include <QProcess>

#include "movie/MediaProbe.h"
#include "platform/capture/AudioCapture.h"
#include "platform/capture/CaptureDevices.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {

// What `pactl` answers; empty when it fails or is missing.
std::string pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().trimmed().toStdString();
}

// A tone source on the user's PulseAudio server for the length of a test; none without a server.
struct ServerTone {
    std::string module;
    static constexpr const char* kName = "vantorel_take_test_tone";
    explicit ServerTone(const std::string& name = kName) {
        if (pactl({QStringLiteral("info")}).empty()) return;
        module = pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"), QStringLiteral("frequency=440"),
                        QStringLiteral("source_name=") + QString::fromStdString(name)});
    }
    ~ServerTone() {
        if (!module.empty()) pactl({QStringLiteral("unload-module"), QString::fromStdString(module)});
    }
};

} // namespace

TEST(AudioCaptureSpan, OfAFragmentOnlyWhatWasHeardBetweenStartAndStopCounts) {
    constexpr int64_t second = 1'000'000;
    constexpr int64_t t = int64_t{1'800'000'000} * second; // a wall-clock stamp
    struct Case {
        const char* what;
        int64_t firstUs, startedUs, stoppedUs;
        int first, count; // of 48 000 samples at 48 kHz
    };
    for (const Case& c : std::initializer_list<Case>{
             {"heard within the take", t, t - second, 0, 0, 48'000},
             {"began half a second before the start", t, t + second / 2, 0, 24'000, 24'000},
             {"runs a quarter second past the stop", t, t - second, t + 3 * second / 4, 0, 36'000},
             {"both", t, t + second / 4, t + 3 * second / 4, 12'000, 24'000},
             {"heard after the stop", t, t - 2 * second, t - second, 0, 0},
             {"a test source counting from zero", 0, t, t, 0, 48'000},
         }) {
        const auto span = AudioCapture::heardDuring(c.firstUs, 48'000, 48'000, c.startedUs, c.stoppedUs);
        EXPECT_EQ(span.first, c.first) << c.what;
        EXPECT_EQ(span.count, c.count) << c.what;
    }
}

// The input opens when a note is prepared; the server keeps what it heard from then on and hands
// it all over at the first read. Only what was heard after the start belongs in the take.
TEST(AudioCaptureFromASoundServer, ATakeHoldsOnlyWhatWasHeardAfterItStarted) {
    ServerTone tone;
    if (tone.module.empty()) GTEST_SKIP() << "no PulseAudio server to record from";
    const auto previous = AudioCapture::sources;
    AudioCapture::sources = [] { return std::vector<AudioCapture::Source>{{"pulse", ServerTone::kName}}; };
    test::TempDir dir;
    // A take started at once and one started three seconds after its input opened: both hold the
    // one second recorded.
    std::vector<double> lengths;
    for (const int waitSeconds : {0, 3}) {
        const auto file = dir / ("take-" + std::to_string(waitSeconds) + ".m4a");
        {
            AudioCapture capture;
            const auto opened = capture.open(file);
            ASSERT_TRUE(opened.has_value()) << opened.error();
            std::this_thread::sleep_for(std::chrono::seconds(waitSeconds)); // prepared, not started
            capture.start(60, {}, {});
            std::this_thread::sleep_for(std::chrono::seconds(1)); // the take's length
            capture.stop();
        }
        const auto info = probeMedia(file);
        ASSERT_TRUE(info.has_value());
        lengths.push_back(info->durationSeconds);
    }
    AudioCapture::sources = previous;
    // The tone source hands over two-second fragments; a fragment read from the server's backlog
    // is stamped less exactly than one read as it arrives.
    EXPECT_NEAR(lengths[0], 1.0, 0.15) << "neither the fragment's part before the start nor after the stop";
    EXPECT_NEAR(lengths[1], lengths[0], 0.35) << "what was heard before the start is left out";
}

TEST(AudioCaptureFromASoundServer, AWebcamsOwnMicrophoneIsTheSourceNamedAfterItsUsbDevice) {
    const std::vector<std::string> sources = {"alsa_output.pci-0000_00_1f.3.analog-stereo.monitor",
                                              "alsa_input.usb-Maker_Cam_12-02.analog-mono.monitor",
                                              "alsa_input.pci-0000_00_1f.3.analog-stereo",
                                              "alsa_input.usb-Maker_Cam_12-02.analog-mono"};
    struct Case {
        std::string camera;
        std::optional<std::string> microphone;
    };
    for (const Case& c : std::vector<Case>{{"usb-Maker_Cam_12-video-index0", "alsa_input.usb-Maker_Cam_12-02.analog-mono"},
                                           {"usb-Maker_Cam_1-video-index0", std::nullopt}, // another serial
                                           {"usb-Other_Cam_9-video-index0", std::nullopt},
                                           {"Test Pattern", std::nullopt},
                                           {"-video-index0", std::nullopt}})
        EXPECT_EQ(CaptureDevices::linkedMicrophone(c.camera, sources), c.microphone) << c.camera;

    const std::string own = "alsa_input.usb-Vantorel_Test_Cam_0001-02.analog-mono";
    ServerTone microphone(own);
    if (microphone.module.empty()) GTEST_SKIP() << "no PulseAudio server to list";
    const auto listed = CaptureDevices::soundSources("pulse");
    EXPECT_NE(std::find(listed.begin(), listed.end(), own), listed.end());
    EXPECT_EQ(CaptureDevices::linkedMicrophone("usb-Vantorel_Test_Cam_0001-video-index0", listed), own);
}
