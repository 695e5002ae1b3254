#include "account/DeviceDescriptor.h"

#include <unistd.h>

#include <climits>

#include <nlohmann/json.hpp>

#include "records/Localized.h"
#include "support/JsonReading.h"
#include "support/Sha256.h"

namespace vantorel {

namespace {

// The service's name for desktop clients; it is its word, not ours, so it stays as it is.
constexpr const char* kDevicePlatform = "macos";
constexpr const char* kUnknownMachineId = "unknown-platform-uuid";
// Fixed for every build, so one machine keeps one fingerprint.
constexpr const char* kDeviceFingerprintNamespace = "app.vantorel.desktop.device-fingerprint";
// A machine id is 32 hexadecimal digits and a line break; anything far larger is not one.
constexpr uintmax_t kMaxMachineIdBytes = 4096;

std::optional<std::string> readMachineId(const std::filesystem::path& file) {
    auto text = readFileBytes(file, kMaxMachineIdBytes);
    if (!text) return std::nullopt;
    const auto end = text->find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return std::nullopt;
    text->erase(end + 1);
    return *text;
}

std::optional<std::string> hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
    return std::string(name);
}

} // namespace

std::string DeviceDescriptor::fingerprintOf(const std::optional<std::string>& machineId) {
    return sha256Hex(machineId.value_or(kUnknownMachineId) + kDeviceFingerprintNamespace);
}

DeviceDescriptor DeviceDescriptor::current(std::optional<std::string> appVersion,
                                           const std::filesystem::path& machineIdFile) {
    return {kDevicePlatform, hostName().value_or(Localized::string("account.device.computer")),
            fingerprintOf(readMachineId(machineIdFile)), std::move(appVersion)};
}

void to_json(nlohmann::json& j, const DeviceDescriptor& device) {
    j = {{"platform", device.platform}, {"name", device.name}, {"fingerprint", device.fingerprint}};
    if (device.appVersion) j["app_version"] = *device.appVersion;
}

} // namespace vantorel
