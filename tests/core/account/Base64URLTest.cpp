/*
 * Pins encoding and decoding together through fixed pairs, a chain that encodes, hashes and
 * encodes again, and round trips over 257 lengths. Decoding hands back an optional, so a refused
 * text stays distinct from an empty result. The decoder accepts more than the encoder writes.
 */
#include "account/Base64URL.h"
#include "support/Sha256.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(Base64URL, EncodesTheStandardVectorsWithoutPaddingInTheUrlAlphabet) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // One, two and three bytes give two, three and four characters, so both short tails are
    // covered. The zero row passes its length because a string built from the bare literal would
    // end at the first zero byte.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "-_8"},          // standard "+/8="
        {"\xff\xfe\xfd\xfc", "__79_A"}, // standard "//79/A=="
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64URL::encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(Base64URL::decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64URL, FormsTheCodeChallengeOfTheVerifier) {
    // The browser sign-in's published example: 32 random bytes, their verifier, its S256 challenge.
    const uint8_t random[32] = {116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186,
                                22, 212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121};
    const std::string verifier = Base64URL::encode(random);
    // 32 bytes are 256 bits; at 6 bits a character that takes 43. The hash below runs over these
    // characters, not over the random bytes.
    EXPECT_EQ(verifier, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(verifier.size(), 43u);
    EXPECT_EQ(Base64URL::encode(sha256(verifier)), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Base64URL, NeverWritesPlusSlashOrEquals) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Takes suffixes, so length 1 is the byte 0xff alone and length 256 is the whole string.
    for (size_t length = 0; length <= bytes.size(); length += 1) {
        const auto text = Base64URL::encode(std::string_view(bytes).substr(bytes.size() - length));
        ASSERT_EQ(text.find_first_of("+/="), std::string::npos) << length;
        ASSERT_EQ(Base64URL::decode(text), bytes.substr(bytes.size() - length)) << length;
    }
}

TEST(Base64URL, DecodesPaddedAndStandardFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    // Incomplete padding passes, as in Zg=, but a third sign, data after a sign, or whitespace is
    // refused. Z and Zm9vY leave one character over, whose 6 bits cannot fill a byte.
    const Case cases[] = {
        {"Zg==", "f"},       {"Zg=", "f"},          {"Zm8=", "fo"},       {"+/8", "\xfb\xff"},
        {"Zm9vY", {}},       {"Z", {}},             {"Zm 9v", {}},        {"Zm\n9", {}},
        {"Zm9 ", {}},       {"Z===", {}},          {"Zg=A", {}},         {"====", {}},
        {"Zm9v*", {}},       {"Zg===", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64URL::decode(c.text), c.bytes) << '"' << c.text << '"';
}

} // namespace
} // namespace vantorel
