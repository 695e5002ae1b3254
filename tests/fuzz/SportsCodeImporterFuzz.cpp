// libFuzzer target: any bytes read as a SportsCode XML file by the importer's document reader give
// a result, never a crash, undefined behaviour or an exhausted stack.
#include <cstdint>
#include <string_view>

#include "engines/tagging/SportsCodeImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vantorel::SportsCodeImporter::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
