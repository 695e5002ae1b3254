#include <gtest/gtest.h>

#include "support/TextDecoding.h"

namespace vantorel {
namespace {

// The same words written by tools that save in UTF-16 (either end, with a byte-order mark),
// UTF-8 with or without one, Windows-1252 and Latin-1 (whose 0x81 Windows leaves undefined).
TEST(TextDecoding, EveryEncodingAFileArrivesInGivesTheSameText) {
    const std::string text = "P\xC3\x89NALT\xC3\x89,RECUPERACI\xC3\x93N\n";
    std::string utf16le = "\xFF\xFE";
    for (const char c : std::string("P")) utf16le += std::string{c, '\0'};
    utf16le += std::string("\xC9\0", 2);
    for (const char c : std::string("NALT")) utf16le += std::string{c, '\0'};
    utf16le += std::string("\xC9\0", 2);
    for (const char c : std::string(",RECUPERACI")) utf16le += std::string{c, '\0'};
    utf16le += std::string("\xD3\0", 2);
    for (const char c : std::string("N\n")) utf16le += std::string{c, '\0'};
    std::string utf16be = "\xFE\xFF";
    for (size_t i = 2; i + 1 < utf16le.size(); i += 2) utf16be += std::string{utf16le[i + 1], utf16le[i]};
    const std::string latin1 = "P\xC9NALT\xC9,RECUPERACI\xD3N\n";
    for (const auto& bytes : {text, "\xEF\xBB\xBF" + text, utf16le, utf16be, latin1}) {
        const auto decoded = textFromFileBytes(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, text);
    }
    EXPECT_EQ(textFromFileBytes("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC") << "Windows-1252's euro";
    EXPECT_EQ(textFromFileBytes("\x81\xE9"), "\xC2\x81\xC3\xA9") << "undefined in Windows-1252: Latin-1";
    EXPECT_FALSE(textFromFileBytes(std::string("\xFF\xFE\x00\xD8", 4)).has_value()) << "a lone surrogate";
}

TEST(TextDecoding, RepairKeepsValidSequencesAndReadsStrayBytesAsLatin1) {
    struct Case {
        std::string bytes, repaired;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"RECUPERACI\xD3N", "RECUPERACI\xC3\x93N"},
        {"\xC3\xA9 \xD3", "\xC3\xA9 \xC3\x93"},  // one valid letter beside a stray byte
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"}, // a surrogate is no letter
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8Repaired(c.bytes), c.repaired) << c.bytes;
        EXPECT_TRUE(isValidUtf8(utf8Repaired(c.bytes)));
    }
}

} // namespace
} // namespace vantorel
