/*
 * Checks how a machine id read from a file becomes a repeatable digest, and how the descriptor
 * turns into JSON. The id file is an optional argument, so the tests supply their own from a
 * temporary folder. Without a usable id the digest falls back to one shared value instead of
 * failing.
 */
#include "account/DeviceDescriptor.h"
#include "testing/TempDir.h"

#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantorel {
namespace {

TEST(DeviceDescriptor, FingerprintIsAStableDigestOfTheMachineIdAndNotTheIdItself) {
    test::TempDir dir;
    const auto idFile = dir / "machine-id";
    // The temporary stream closes at the end of the statement, so the id is on disk before it is
    // read. Its newline must not enter the digest, since the expected value is made from the bare
    // id.
    std::ofstream(idFile) << "4c4c4544003d3010804bb4c04f4e3332\n";

    const auto device = DeviceDescriptor::current("2.1");
    const auto fromFile = DeviceDescriptor::current("2.1", idFile);
    EXPECT_TRUE(std::regex_match(fromFile.fingerprint, std::regex("[0-9a-f]{64}"))) << fromFile.fingerprint;
    EXPECT_EQ(fromFile.fingerprint, DeviceDescriptor::fingerprintOf("4c4c4544003d3010804bb4c04f4e3332"));
    EXPECT_EQ(fromFile.fingerprint, DeviceDescriptor::current(std::nullopt, idFile).fingerprint);
    EXPECT_EQ(fromFile.fingerprint.find("4c4c4544"), std::string::npos);
    // Only the last digit differs, yet the digest must change.
    EXPECT_NE(fromFile.fingerprint, DeviceDescriptor::fingerprintOf("4c4c4544003d3010804bb4c04f4e3333"));
    EXPECT_EQ(device.platform, "macos");
    EXPECT_FALSE(device.name.empty());

    const auto unknown = DeviceDescriptor::fingerprintOf(std::nullopt);
    EXPECT_EQ(DeviceDescriptor::current("2.1", dir / "missing").fingerprint, unknown);
    // A file with nothing but a newline counts as having no id.
    std::ofstream(dir / "blank") << "\n";
    EXPECT_EQ(DeviceDescriptor::current("2.1", dir / "blank").fingerprint, unknown);
    EXPECT_EQ(DeviceDescriptor::current("2.1", dir.path()).fingerprint, unknown); // a folder
    EXPECT_NE(unknown, fromFile.fingerprint);
}

TEST(DeviceDescriptor, JsonNamesTheVersionOnlyWhenThereIsOne) {
    const DeviceDescriptor with{"macos", "studio", "ab", "2.1"};
    EXPECT_EQ(nlohmann::json(with),
              nlohmann::json::parse(R"({"platform":"macos","name":"studio","fingerprint":"ab","app_version":"2.1"})"));
    const DeviceDescriptor without{"macos", "studio", "ab", std::nullopt};
    // The key must be absent, since a null value would still count as contained.
    EXPECT_FALSE(nlohmann::json(without).contains("app_version"));
}

} // namespace
} // namespace vantorel
