#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "records/CaptureModel.h"

namespace vantorel {

// Why a capture session could not be built.
struct CaptureOpenError {
    std::string message; // English, for the user after lookup
    std::string logged;  // log-safe: no device name, no path
};

// How a take ended, reported once from a capture thread.
struct CaptureTakeEnd {
    std::filesystem::path file;
    std::optional<std::string> error; // log-safe summary; none for a clean end
    bool fileComplete = true;         // the movie is playable up to its end
};

struct CaptureSessionOptions {
    CaptureDeviceInfo device;
    CaptureSize size;
    bool withoutSound = false;
    int frameRate = 30;
    // The microphone to open when the camera brings none: PulseAudio's default, else ALSA's.
    std::string microphoneFormat = "pulse";
    std::string microphoneUrl = "default";
};

// A running camera (and microphone): pictures flow to the preview from the moment it is open, and
// takes are written from it into fragmented MOV/MP4 (libx264 + AAC), so that a process that dies
// mid-take leaves a playable file. Pause drops the input and resumes on a keyframe with no gap in
// the file's time line. Its threads never wait on the caller; the caller never waits on them
// except in `open` (which blocks: call it off the main thread) and the destructor.
class CaptureSession {
public:
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    static std::expected<std::unique_ptr<CaptureSession>, CaptureOpenError> open(const CaptureSessionOptions& options);

    // Why the session records picture only; none when it has sound.
    const std::optional<LiveSoundProblem>& soundProblem() const { return soundProblem_; }
    bool hasSound() const;
    CaptureSize captureSize() const;

    // Starts a take into `file`; `onEnd` is called once, on a capture thread, when it ends
    // (stopped, the source ended, or writing failed). False when a take is already open or the
    // file cannot be made.
    bool startRecording(const std::filesystem::path& file, CaptureFormat format,
                        std::function<void(CaptureTakeEnd)> onEnd);
    void pauseRecording();
    void resumeRecording();
    bool isRecordingPaused() const;
    // Ends the take; `onEnd` follows once the file is closed.
    void stopRecording();

    // The latest picture for the preview (at most 960 wide), and a counter that grows with each.
    QImage latestPicture(uint64_t* serial = nullptr) const;
    // Pictures the camera delivered during takes that the encoder could not take in time.
    int64_t droppedFrames() const; // for tests
    int64_t encodedFrames() const; // for tests

    struct Impl;

private:
    explicit CaptureSession(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::optional<LiveSoundProblem> soundProblem_;
};

} // namespace vantorel
