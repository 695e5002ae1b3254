// libFuzzer target: any bytes read as another tool's analysis file give a result or a refusal,
// never a crash or undefined behaviour.
#include <cstdint>
#include <string_view>

#include "fuzz/AnalysisFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vantorel::fuzz::readAsAnalysisFile(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
