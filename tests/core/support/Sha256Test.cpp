/*
 * Compares SHA-256 digests with known values, for short, empty and long input.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/Sha256.h"

namespace vantorel {
namespace {

TEST(Sha256, MatchesTheStandardVectorsAndCutsToAPrefix) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The length counts bytes, not digits: 16 gives 32 digits, and 99 stops at the full 32 bytes.
    EXPECT_EQ(sha256Hex("abc", 16), "ba7816bf8f01cfea414140de5dae2223");
    EXPECT_EQ(sha256Hex("abc", 99).size(), 64u);
    EXPECT_EQ(sha256(std::string(1'000'000, 'a'))[0], 0xcd); // cdc76e5c…, a long input in one call
}

} // namespace
} // namespace vantorel
