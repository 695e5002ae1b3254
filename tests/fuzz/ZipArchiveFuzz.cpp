// libFuzzer target: any bytes unpacked as an archive must leave nothing outside the destination.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/ZipFuzzCheck.h"

namespace {
// The run's own folder goes when the fuzzer exits; after a crash it stays for a look.
struct FuzzRoot {
    std::filesystem::path path;
    ~FuzzRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One level down in a folder of its own, so the check can watch the folder beside the scratch.
    static const FuzzRoot root{std::filesystem::temp_directory_path() / ("zip-fuzz-" + std::to_string(getpid()))};
    static const std::filesystem::path scratch = root.path / "scratch";
    if (!vantorel::fuzz::extractStaysInside(std::string_view(reinterpret_cast<const char*>(data), size), scratch))
        std::abort();
    return 0;
}
