#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/CaptureModel.h"

namespace vantorel {

// The cameras this computer offers: V4L2 capture nodes, named by their stable /dev/v4l/by-id
// name, the built-in one being the node whose USB port sysfs calls fixed. Linux asks no
// permission for them. For demonstrations and tests, VANTOREL_CAPTURE_TEST_SOURCE (a lavfi video
// graph such as "testsrc2=size=1280x720:rate=30") adds a test pattern camera with a tone.
struct CaptureDevices {
    static std::vector<CaptureDeviceInfo> list();
    // Replaces the listing (tests); empty restores the system's.
    static std::function<std::vector<CaptureDeviceInfo>()> override;

    // A lavfi camera: `video` a filter graph source, `audio` one for the microphone (may be empty).
    static CaptureDeviceInfo lavfiDevice(std::string id, std::string name, std::string video, std::string audio);

    // A webcam's own microphone among a sound server's sources: the source named after the same
    // USB device ("alsa_input.usb-Maker_Cam_12-02.analog-mono" for the camera
    // "usb-Maker_Cam_12-video-index0"); none for another camera or without one.
    static std::optional<std::string> linkedMicrophone(const std::string& cameraId, const std::vector<std::string>& sources);
    // The sound inputs an input format ("pulse", "alsa") lists now; empty when it lists none.
    static std::vector<std::string> soundSources(const char* format);

    // The folder whose changes mean a camera came or went.
    static const char* watchedFolder();
};

} // namespace vantorel
