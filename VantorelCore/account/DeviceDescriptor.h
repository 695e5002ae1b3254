#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantorel {

// The computer that signs in, as the web service is told under the request key "device".
struct DeviceDescriptor {
    std::string platform;
    std::string name;
    std::string fingerprint;
    std::optional<std::string> appVersion;

    // This computer: the platform word the service knows desktops by, the host name (else the
    // localised "Computer"), the fingerprint of the machine id at `machineIdFile`, and the
    // application's version when it has one.
    static DeviceDescriptor current(std::optional<std::string> appVersion,
                                    const std::filesystem::path& machineIdFile = "/etc/machine-id");

    // 64 lower-case hexadecimal digits of SHA-256 over the machine id and the application's
    // namespace text: stable across launches, updates and reinstalls, and not the id itself.
    // An unreadable id gives the fingerprint of "unknown-platform-uuid".
    static std::string fingerprintOf(const std::optional<std::string>& machineId);

    bool operator==(const DeviceDescriptor&) const = default;
};

// "platform", "name", "fingerprint", and "app_version" only when there is one.
void to_json(nlohmann::json& j, const DeviceDescriptor& device);

} // namespace vantorel
