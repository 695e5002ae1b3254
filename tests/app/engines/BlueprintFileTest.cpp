/*
 * Pins down the blueprint file format and how blueprints move to and from disk. Blueprints built
 * in memory are encoded and compared with exact text, while hand-written JSON is decoded to show
 * which gaps are filled with defaults and which refuse the whole document. The disk tests work in
 * a temporary folder and check both the returned result and what is left behind. The rest covers
 * import limits, proposed file names and equality by encoded form.
 */
#include <gmock/gmock.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engines/blueprints/BlueprintFile.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

// The exact bytes of a file: sorted keys, " : ", two-space indents, empty containers opened
// over a blank line, escaped slashes, whole numbers without a fraction.
constexpr const char* kFile = R"({
  "createdAt" : 787654321.125,
  "id" : "B\/1",
  "isDefault" : true,
  "layers" : [

  ],
  "moments" : [
    {
      "activationLinks" : [
        "m2"
      ],
      "activationTrigger" : {
        "manual" : {

        }
      },
      "autoDurationSeconds" : 5,
      "category" : "A",
      "color" : "2979ff",
      "deactivationTrigger" : {
        "onMomentStart" : {
          "_0" : "x"
        }
      },
      "durationType" : "eventBased",
      "id" : "m1",
      "isActive" : false,
      "name" : "A",
      "x" : 165,
      "y" : 120.5
    }
  ],
  "name" : "Te\"st\n"
})";

// The activation trigger is not set here, yet the text holds "manual", so that is its default;
// unset optional fields such as the hotkey do not appear. Encoding the decoded value again catches
// a field that decoding drops or alters.
TEST(BlueprintFile, EncodesTheExactFileAndReadsItBackByteForByte) {
    Blueprint b;
    b.id = "B/1";
    b.name = "Te\"st\n";
    b.createdAt = Date::fromReferenceSeconds(787654321.125);
    b.isDefault = true;
    MomentButton m;
    m.id = "m1";
    m.name = "A";
    m.category = "A";
    m.color = "2979ff";
    m.durationType = MomentDurationType::eventBased;
    m.autoDurationSeconds = 5;
    m.deactivationTrigger = MomentEventTrigger::onMomentStart("x");
    m.activationLinks = std::vector<std::string>{"m2"};
    m.x = 165;
    m.y = 120.5;
    b.moments = {m};

    const auto encoded = BlueprintFile::encode(b);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, kFile);
    const auto decoded = BlueprintFile::decode(kFile);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*BlueprintFile::encode(*decoded), kFile);
}

// 0.0001 and 2^53 (9007199254740992) stay in plain notation, while 1e-05 and 1e16 take an exponent
// with a sign and two digits. A whole double loses its fraction: 100.0 becomes 100.
TEST(BlueprintFile, NumbersUseTheShortestTextThatReadsBack) {
    const nlohmann::json numbers = {1e-05, 1e16, 0.0001, 100.0, -0.5, 1.2345678901234568e16, 9007199254740992.0,
                                    0.1, 787654321.123456, 42};
    EXPECT_EQ(*BlueprintFile::serialize(numbers, false),
              "[1e-05,1e+16,0.0001,100,-0.5,1.2345678901234568e+16,9007199254740992,0.1,787654321.123456,42]");
    // JSON has no text for NaN, so serializing fails instead of writing a null that would not read
    // back as a number.
    EXPECT_FALSE(BlueprintFile::serialize(nlohmann::json(std::nan("")), false));
}

TEST(BlueprintFile, StringsEscapeControlsAndSlashesButNotOtherText) {
    EXPECT_EQ(*BlueprintFile::serialize("a/b\\c\t\x01\u00e9", false), "\"a\\/b\\\\c\\t\\u0001\u00e9\"");
}

// Each gap or odd value falls back by itself: a missing name takes the category, an unknown
// duration type becomes autoDuration, a trigger of two kinds reads as manual, and a numeric hotkey
// counts as absent.
TEST(BlueprintFile, SparseButtonsReadWithTheirDefaults) {
    const auto decoded = BlueprintFile::decode(R"({"id":"b","name":"N","createdAt":1,"isDefault":false,
        "moments":[{"id":"m","category":"Cat","color":"ffffff","durationType":"weird",
                    "activationTrigger":{"manual":{},"onMomentEnd":{"_0":"x"}},"hotkey":3}],
        "layers":[{"id":"l","layerType":"Made","color":"000000"}]})");
    ASSERT_TRUE(decoded) << decoded.error();
    const auto& m = decoded->moments.at(0);
    EXPECT_EQ(m.name, "Cat");
    EXPECT_FALSE(m.isActive);
    EXPECT_EQ(m.durationType, MomentDurationType::autoDuration);
    EXPECT_TRUE(m.activationTrigger.isManual());
    EXPECT_FALSE(m.hotkey);
    EXPECT_FALSE(m.x);
    EXPECT_EQ(decoded->layers.at(0).category, "Ungrouped");
    EXPECT_FALSE(decoded->modifiedAt);
    EXPECT_EQ(BlueprintFile::encode(*decoded)->find("modifiedAt"), std::string::npos);
}

// Unlike the gaps above, these refuse the document: a text date, a button without a category,
// missing layers, or no JSON at all. modifiedAt may be absent, but if present it must be a number.
TEST(BlueprintFile, BrokenDocumentsAreRejectedWhole) {
    const std::vector<const char*> bad = {
        R"({"id":"b","name":"N","createdAt":"2026-01-01T00:00:00Z","isDefault":false,"moments":[],"layers":[]})",
        R"({"id":"b","name":"N","createdAt":1,"isDefault":false,"moments":[{"id":"m","color":"fff"}],"layers":[]})",
        R"({"id":"b","name":"N","createdAt":1,"isDefault":false,"moments":[],"layers":[],"modifiedAt":"x"})",
        R"({"id":"b","name":"N","createdAt":1,"isDefault":false,"moments":[]})",
        "not json",
    };
    for (const char* text : bad) EXPECT_FALSE(BlueprintFile::decode(text)) << text;
}

// 86401 is one second more than a day (24 * 3600 = 86400). The long integers are the ends of the
// int64_t range; the lowest has no positive counterpart, so taking its absolute value would
// overflow. The button itself survives without a duration.
TEST(BlueprintFile, AutomaticDurationOutOfRangeReadsAsAbsent) {
    for (const char* seconds : {"9223372036854775807", "-9223372036854775808", "86401", "-86401", "1e30"}) {
        const std::string text = std::string(R"({"id":"b","name":"N","createdAt":1,"isDefault":false,"layers":[],
            "moments":[{"id":"m","category":"C","color":"fff","autoDurationSeconds":)") + seconds + "}]}";
        const auto decoded = BlueprintFile::decode(text);
        ASSERT_TRUE(decoded) << seconds;
        EXPECT_FALSE(decoded->moments.at(0).autoDurationSeconds) << seconds;
    }
}

// The explicit length 8 keeps the NUL in the path. Dropping it would give b.json, the valid file
// written below, and cutting the path there would give the folder, so neither shortcut ends in
// "Invalid argument". 1e400 exceeds the largest double, about 1.8e308.
TEST(BlueprintFile, FilesThatCannotBeReadAreRefusedAndLeftAsTheyWere) {
    test::TempDir dir;
    const std::string valid = R"({"id":"b","name":"N","createdAt":1,"isDefault":false,"moments":[],"layers":[]})";
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string bytes; // written unless empty
        const char* reason;
    } cases[] = {
        {"a folder", dir / "folder.json", "", "Is a directory"},
        {"a path holding a NUL", std::filesystem::path(dir.path().string() + std::string("\0/b.json", 8)), "",
         "Invalid argument"},
        {"a date beyond a double",
         dir / "huge.json",
         R"({"id":"b","name":"N","createdAt":1e400,"isDefault":false,"moments":[],"layers":[]})",
         "number overflow"},
        {"100,000 nested arrays", dir / "deep.json", std::string(100'000, '[') + std::string(100'000, ']'),
         "nested deeper than"},
    };
    std::filesystem::create_directory(dir / "folder.json");
    std::ofstream(dir / "b.json", std::ios::binary) << valid;
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before it is read.
        if (!c.bytes.empty()) std::ofstream(c.path, std::ios::binary) << c.bytes;
        const auto read = BlueprintFile::read(c.path);
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_THAT(read.error(), ::testing::HasSubstr(c.reason)) << c.name;
        if (!c.bytes.empty()) {
            std::ifstream in(c.path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes) << c.name;
        }
    }
    EXPECT_TRUE(BlueprintFile::read(dir / "b.json").has_value());
}

// Moments and layers count together: 1000 + 1000 is exactly the limit and passes, and one more
// layer makes the 2001 in the message.
TEST(BlueprintFile, AnImportMayHoldABoundedNumberOfButtonsAndLinks) {
    Blueprint b;
    b.moments.resize(BlueprintFile::kMaxImportedButtons / 2);
    b.layers.resize(BlueprintFile::kMaxImportedButtons / 2);
    EXPECT_FALSE(BlueprintFile::importRefusal(b));
    b.layers.emplace_back();
    const auto refusal = BlueprintFile::importRefusal(b);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->key(), "blueprint.tooLarge");
    EXPECT_THAT(refusal->arguments(), ::testing::ElementsAre("2001", "0", "2000", "20000"));
    EXPECT_EQ(refusal->message("en"), "This blueprint has 2001 buttons and 0 links; a blueprint file may hold at "
                                      "most 2000 buttons and 20000 links. It was not imported.");
    EXPECT_THAT(refusal->message("fr"), ::testing::HasSubstr("2001 boutons"));

    // Back at 2000 buttons, 10000 activation links and 10000 exclusions reach the link limit
    // exactly. One deactivation link makes 20001, so all three kinds are added up.
    b.layers.pop_back();
    b.moments[0].activationLinks = std::vector<std::string>(BlueprintFile::kMaxImportedLinks / 2, "x");
    b.layers[0].mutualExclusiveWith = std::vector<std::string>(BlueprintFile::kMaxImportedLinks / 2, "y");
    EXPECT_FALSE(BlueprintFile::importRefusal(b));
    b.moments[1].deactivationLinks = std::vector<std::string>{"z"};
    EXPECT_EQ(BlueprintFile::linkCount(b), BlueprintFile::kMaxImportedLinks + 1);
    EXPECT_TRUE(BlueprintFile::importRefusal(b));
}

TEST(BlueprintFile, WriteLeavesOnlyTheFinishedFile) {
    test::TempDir dir;
    Blueprint b;
    b.id = "b";
    b.name = "Name";
    const auto path = dir / "Name.vantorel-blueprint";
    ASSERT_TRUE(BlueprintFile::write(b, path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
    EXPECT_EQ(BlueprintFile::read(path)->name, "Name");

    b.moments.push_back(MomentButton{});
    // Infinity has no JSON form either, so encoding fails, and neither the target nor its partial
    // file may exist afterwards.
    b.moments.back().x = std::numeric_limits<double>::infinity();
    const auto failing = dir / "Bad.vantorel-blueprint";
    EXPECT_FALSE(BlueprintFile::write(b, failing));
    EXPECT_FALSE(std::filesystem::exists(failing));
    EXPECT_FALSE(std::filesystem::exists(failing.string() + ".partial"));
    EXPECT_FALSE(BlueprintFile::write(b, dir / "missing" / "x.json"));
}

// Slashes become dashes, so the name stays one path component, and control characters, NUL
// included, are dropped. Each name is also written for real, since the file system has the last
// word.
TEST(BlueprintFile, TheProposedFileNameNamesAFileInTheChosenFolder) {
    const std::string accents = "\xC3\xA9"; // é: two bytes, never cut in half
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += accents;
    const struct {
        std::string name;
        std::string proposed;
    } cases[] = {
        {"Offense", "Offense.vantorel-blueprint"},
        {"Offense / Defense", "Offense - Defense.vantorel-blueprint"},
        {"../../etc/x", "..-..-etc-x.vantorel-blueprint"},
        {"Tab\tand\nline", "Tabandline.vantorel-blueprint"},
        {std::string("Nul\0here", 8), "Nulhere.vantorel-blueprint"},
        {"Zone 2-3: \"Press\"", "Zone 2-3: \"Press\".vantorel-blueprint"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto proposed = BlueprintFile::proposedFileName(c.name, BlueprintFile::kFileExtension);
        EXPECT_EQ(proposed, c.proposed) << c.name;
        const auto path = dir / proposed;
        EXPECT_EQ(path.parent_path(), dir.path()) << c.name;
        Blueprint b;
        b.name = c.name;
        EXPECT_TRUE(BlueprintFile::write(b, path)) << c.name;
    }

    // 242 bytes + 5 for ".json" + 8 for ".partial" make 255, the usual limit for one file name.
    // With a leading x the cut moves back to 241 bytes: x plus 120 whole letters.
    const auto cut = BlueprintFile::proposedFileName(longName, "json");
    EXPECT_EQ(cut, longName.substr(0, 242) + ".json"); // with ".partial", 255 bytes
    EXPECT_TRUE(BlueprintFile::write(Blueprint{}, dir / cut));
    const auto odd = BlueprintFile::proposedFileName("x" + longName, "json"); // 242 bytes would split é
    EXPECT_EQ(odd, "x" + longName.substr(0, 240) + ".json");
}

TEST(BlueprintFile, EncodedEqualityLooksAtEveryField) {
    MomentButton a;
    a.id = "1";
    MomentButton b = a;
    EXPECT_TRUE(encodedEqual(a, b));
    // An absent x and an x of 0 must differ, because an absent one is not written.
    b.x = 0.0;
    EXPECT_FALSE(encodedEqual(a, b));
    EXPECT_TRUE(encodedEqual(std::vector{a}, std::vector{a}));
    EXPECT_FALSE(encodedEqual(std::vector{a}, std::vector{a, a}));
}

} // namespace
} // namespace vantorel
