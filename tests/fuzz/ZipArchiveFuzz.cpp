// libFuzzer target: any bytes unpacked as an archive must leave nothing outside the destination.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "fuzz/ZipFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One level down in a folder of its own, so the check can watch the folder beside the scratch.
    static const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("zip-fuzz-" + std::to_string(getpid())) / "scratch";
    if (!vantorel::fuzz::extractStaysInside(std::string_view(reinterpret_cast<const char*>(data), size), scratch))
        std::abort();
    return 0;
}
