#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantorel {

// Records one sound input into an AAC file (44.1 kHz mono, MPEG-4) on a thread of its own,
// metering the input every 50 ms. The input is a libavdevice device (PulseAudio's default source,
// else ALSA's default) or any input FFmpeg opens by format and name (lavfi test sources).
class AudioCapture {
public:
    struct Source {
        std::string format; // "pulse", "alsa", "lavfi"
        std::string device; // "default", "sine=frequency=440"
        bool operator==(const Source&) const = default;
    };
    // The level of the latest 50 ms: dB below full scale (-inf as -160).
    struct Meter {
        float peakDb = -160;
        float averageDb = -160;
        double seconds = 0; // recorded so far
    };
    static constexpr int kSampleRate = 44100;
    static constexpr double kMeterInterval = 0.05;

    // The inputs tried in order; tests point it at a lavfi source.
    static std::function<std::vector<Source>()> sources;
    static std::vector<Source> systemSources();

    AudioCapture();
    ~AudioCapture(); // stops and finishes the file
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Opens the first input of `sources` that opens, and the output file; the reason when none does.
    std::expected<void, std::string> open(const std::filesystem::path& output);
    // Records until `stop` or `limitSeconds`; `meter` and `finished` are called on the capture
    // thread (finished: whether the file was written whole, and whether the limit ended it).
    void start(double limitSeconds, std::function<void(const Meter&)> meter,
               std::function<void(bool ok, bool atLimit)> finished);
    // Ends the recording and writes the file's end; returns once it is written.
    void stop();
    double elapsed() const { return elapsed_.load(); }
    // Of `samples` starting at the wall-clock time `firstSampleUs`, those heard from `startedAtUs`
    // until `stoppedAtUs` (0: not stopped); all of them when the stamp is not the wall clock.
    struct HeardSpan {
        int first = 0;
        int count = 0;
    };
    static HeardSpan heardDuring(int64_t firstSampleUs, int sampleRate, int samples, int64_t startedAtUs,
                                 int64_t stoppedAtUs);

    struct Pipeline;

private:
    void run(double limitSeconds, std::function<void(const Meter&)> meter, std::function<void(bool, bool)> finished);

    std::unique_ptr<Pipeline> pipeline_;
    Source source_;
    std::thread worker_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    int64_t startedAt_ = 0; // wall clock (µs) at `start`
    std::atomic<int64_t> stoppedAt_{0}; // wall clock (µs) at `stop`, 0 while running
    std::atomic<double> elapsed_{0};
};

} // namespace vantorel
