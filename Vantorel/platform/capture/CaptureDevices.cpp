/*
 * Walks the by-id links, resolves each to its device node and reads that node's sysfs attributes
 * to decide whether it captures pictures, what to call it and whether it is built in. Nothing is
 * cached, so a second listing reflects cameras plugged in or removed since the first. Sound
 * sources are a separate query, whose result is matched to a camera by comparing names.
 */
#include "platform/capture/CaptureDevices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace vantorel {

namespace fs = std::filesystem;

std::function<std::vector<CaptureDeviceInfo>()> CaptureDevices::override;

std::optional<std::string> CaptureDevices::linkedMicrophone(const std::string& cameraId,
                                                            const std::vector<std::string>& sources) {
    // by-id names are "<bus>-<maker>_<model>_<serial>-video-index<N>"; the sound server's ALSA
    // sources carry the same "<bus>-<maker>_<model>_<serial>" between "alsa_input." and the
    // interface number.
    const auto video = cameraId.rfind("-video-index");
    // With nothing before the suffix there is no device name to compare, so position 0 counts as
    // no match too.
    if (video == std::string::npos || video == 0) return std::nullopt;
    // The closing dash ends the serial: "usb-Maker_Cam_12" does not match a source of
    // "usb-Maker_Cam_123".
    const std::string usb = "alsa_input." + cameraId.substr(0, video) + "-";
    // A ".monitor" source carries what an output plays, not a microphone. The first match in the
    // caller's order wins.
    for (const auto& source : sources)
        if (source.starts_with(usb) && !source.ends_with(".monitor")) return source;
    return std::nullopt;
}

std::vector<std::string> CaptureDevices::soundSources(const char* format) {
    std::vector<std::string> names;
    avdevice_register_all();
    const AVInputFormat* input = av_find_input_format(format);
    AVDeviceInfoList* list = nullptr;
    if (!input || avdevice_list_input_sources(input, nullptr, nullptr, &list) < 0 || !list) return names;
    for (int i = 0; i < list->nb_devices; ++i)
        if (list->devices[i] && list->devices[i]->device_name) names.emplace_back(list->devices[i]->device_name);
    // The names were copied into strings above, so the list can go.
    avdevice_free_list_devices(&list);
    return names;
}

namespace {

// A missing or unreadable file gives an empty string, which callers treat as an absent attribute.
std::string sysfsFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A node that captures pictures (not a metadata node of the same camera).
bool capturesVideo(const fs::path& node) {
    const fs::path sys = fs::path("/sys/class/video4linux") / node.filename();
    const std::string index = sysfsFirstLine(sys / "index");
    // Without an index attribute the node is kept rather than hidden.
    return index.empty() || index == "0";
}

bool onFixedPort(const fs::path& node) {
    std::error_code error;
    // The "device" entry is a symlink; the walk up through parents needs the real path behind it.
    const fs::path device = fs::canonical(fs::path("/sys/class/video4linux") / node.filename() / "device", error);
    if (error) return false;
    // The interface's parent is the USB device; its port says whether it is wired in.
    for (fs::path p = device; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        const std::string removable = sysfsFirstLine(p / "removable");
        // The nearest ancestor with the attribute decides, and a value other than "fixed" counts
        // as external.
        if (!removable.empty()) return removable == "fixed";
    }
    return false;
}

std::vector<CaptureDeviceInfo> listV4l2() {
    std::vector<CaptureDeviceInfo> devices;
    std::error_code error;
    fs::directory_iterator byId("/dev/v4l/by-id", error);
    // The folder may not exist when no camera is attached; that is an empty list, not a failure.
    if (error) return devices;
    std::vector<fs::path> links;
    for (const auto& entry : byId) links.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the listing the same between calls.
    std::sort(links.begin(), links.end());
    for (const auto& link : links) {
        const fs::path node = fs::canonical(link, error);
        // A link whose node vanished since the folder was read fails to resolve and is skipped.
        if (error || !capturesVideo(node)) continue;
        CaptureDeviceInfo info;
        info.id = link.filename().string();
        const std::string name = sysfsFirstLine(fs::path("/sys/class/video4linux") / node.filename() / "name");
        info.name = name.empty() ? info.id : name;
        info.isBuiltIn = onFixedPort(node);
        info.deviceType = "v4l2";
        info.videoFormat = "video4linux2";
        // The link, not the node it resolved to, is opened later, so a renumbered node still leads
        // to the same camera.
        info.videoUrl = link.string();
        devices.push_back(std::move(info));
    }
    return devices;
}

} // namespace

CaptureDeviceInfo CaptureDevices::lavfiDevice(std::string id, std::string name, std::string video, std::string audio) {
    CaptureDeviceInfo info;
    info.id = std::move(id);
    info.name = std::move(name);
    info.deviceType = "lavfi";
    info.videoFormat = "lavfi";
    info.videoUrl = std::move(video);
    // An empty `audio` leaves the audio format empty, which makes CaptureSession::open look for a
    // microphone.
    if (!audio.empty()) {
        info.audioFormat = "lavfi";
        info.audioUrl = std::move(audio);
    }
    return info;
}

std::vector<CaptureDeviceInfo> CaptureDevices::list() {
    // The replacement stands alone: neither real cameras nor the environment's test pattern are
    // added to it.
    if (override) return override();
    auto devices = listV4l2();
    // The realtime filters pace the generated pictures and tone like a live device; unpaced, lavfi
    // delivers as fast as it is read.
    if (const char* graph = std::getenv("VANTOREL_CAPTURE_TEST_SOURCE"); graph && *graph)
        devices.push_back(lavfiDevice("lavfi-test-pattern", "Test Pattern", std::string(graph) + ",realtime",
                                      "sine=frequency=440:sample_rate=48000,arealtime"));
    return devices;
}

const char* CaptureDevices::watchedFolder() { return "/dev"; }

} // namespace vantorel
