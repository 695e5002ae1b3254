#pragma once

#include <string>
#include <string_view>

#include "import/AnalysisFileParser.h"
#include "import/Sportscode.h"
#include "support/TextDecoding.h"

namespace vantorel::fuzz {

// Reads `bytes` the ways an analysis file of another tool is read: JSON, delimited text in each
// separator, SportsCode XML. Each gives a result or a refusal.
inline void readAsAnalysisFile(std::string_view bytes) {
    (void)AnalysisFileParser::parseJSON(bytes);
    if (const auto text = textFromFileBytes(bytes))
        for (const char separator : {',', ';', '\t'}) (void)AnalysisFileParser::parseDelimited(*text, separator);
    (void)Sportscode::parse(bytes);
}

} // namespace vantorel::fuzz
