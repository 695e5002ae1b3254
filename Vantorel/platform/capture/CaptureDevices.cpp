#include "platform/capture/CaptureDevices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vantorel {

namespace fs = std::filesystem;

std::function<std::vector<CaptureDeviceInfo>()> CaptureDevices::override;

namespace {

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
    return index.empty() || index == "0";
}

bool onFixedPort(const fs::path& node) {
    std::error_code error;
    const fs::path device = fs::canonical(fs::path("/sys/class/video4linux") / node.filename() / "device", error);
    if (error) return false;
    // The interface's parent is the USB device; its port says whether it is wired in.
    for (fs::path p = device; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        const std::string removable = sysfsFirstLine(p / "removable");
        if (!removable.empty()) return removable == "fixed";
    }
    return false;
}

std::vector<CaptureDeviceInfo> listV4l2() {
    std::vector<CaptureDeviceInfo> devices;
    std::error_code error;
    fs::directory_iterator byId("/dev/v4l/by-id", error);
    if (error) return devices;
    std::vector<fs::path> links;
    for (const auto& entry : byId) links.push_back(entry.path());
    std::sort(links.begin(), links.end());
    for (const auto& link : links) {
        const fs::path node = fs::canonical(link, error);
        if (error || !capturesVideo(node)) continue;
        CaptureDeviceInfo info;
        info.id = link.filename().string();
        const std::string name = sysfsFirstLine(fs::path("/sys/class/video4linux") / node.filename() / "name");
        info.name = name.empty() ? info.id : name;
        info.isBuiltIn = onFixedPort(node);
        info.deviceType = "v4l2";
        info.videoFormat = "video4linux2";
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
    if (!audio.empty()) {
        info.audioFormat = "lavfi";
        info.audioUrl = std::move(audio);
    }
    return info;
}

std::vector<CaptureDeviceInfo> CaptureDevices::list() {
    if (override) return override();
    auto devices = listV4l2();
    if (const char* graph = std::getenv("VANTOREL_CAPTURE_TEST_SOURCE"); graph && *graph)
        devices.push_back(lavfiDevice("lavfi-test-pattern", "Test Pattern", std::string(graph) + ",realtime",
                                      "sine=frequency=440:sample_rate=48000,arealtime"));
    return devices;
}

const char* CaptureDevices::watchedFolder() { return "/dev"; }

} // namespace vantorel
