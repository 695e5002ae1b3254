/*
 * Checks which paths count as video, and how the extension list turns into name patterns and a set
 * of files into a sorted one. `isVideo` asks the built-in list first and a replaceable lookup
 * second. That lookup is static state shared by the tests in this process, so the test that sets
 * it also clears it.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "package/VideoFileTypes.h"

using namespace vantorel;

namespace {

// Clears the lookup when the test's scope ends. The lambda set below captures the local `asked` by
// reference, so leaving it installed would let a later test call into a dead variable.
struct LookupReset {
    ~LookupReset() { VideoFileTypes::setTypeLookup(nullptr); }
};

} // namespace

TEST(VideoFileTypes, ExtensionsInAnyCaseAndTheDesktopFallback) {
    LookupReset reset;
    EXPECT_EQ(VideoFileTypes::extensions().size(), 14u);
    EXPECT_TRUE(VideoFileTypes::isKnownVideoExtension("MOV"));
    EXPECT_TRUE(VideoFileTypes::isKnownVideoExtension("m2ts"));
    EXPECT_FALSE(VideoFileTypes::isKnownVideoExtension(""));
    EXPECT_TRUE(VideoFileTypes::isVideo("/footage/Game 1.MOV"));
    EXPECT_FALSE(VideoFileTypes::isVideo("/footage/notes.txt"));
    EXPECT_FALSE(VideoFileTypes::isVideo("/footage/README"));
    EXPECT_FALSE(VideoFileTypes::isVideo("/footage/clip.ogv"));

    std::string asked;
    VideoFileTypes::setTypeLookup([&](const std::string& extension) {
        asked = extension;
        return extension == "ogv";
    });
    // The lookup gets the extension in lower case and without its dot: "clip.OGV" asks for "ogv".
    EXPECT_TRUE(VideoFileTypes::isVideo("/footage/clip.OGV"));
    EXPECT_EQ(asked, "ogv");
    EXPECT_FALSE(VideoFileTypes::isVideo("/footage/clip.xyz"));
    asked.clear();
    EXPECT_TRUE(VideoFileTypes::isVideo("/footage/clip.mp4"));
    EXPECT_TRUE(asked.empty()); // the list answers first
}

TEST(VideoFileTypes, PanelPatternsHoldEveryExtensionInBothCases) {
    const std::string patterns = VideoFileTypes::namePatterns();
    EXPECT_TRUE(patterns.starts_with("*.3gp *.avi ")) << patterns;
    // Spaces are put around both text and pattern so that the first and last patterns match as
    // whole words too.
    for (const char* pattern : {"*.ts", "*.TS", "*.m2ts", "*.M2TS", "*.mkv", "*.MOV", "*.vob"})
        EXPECT_NE((" " + patterns + " ").find(std::string(" ") + pattern + " "), std::string::npos) << pattern;
    // One star for each pattern: 14 extensions in two cases make 28.
    EXPECT_EQ(std::ranges::count(patterns, '*'), 28);
}

TEST(VideoFileTypes, NaturalOrderComparesNumbersByValueWhateverTheCase) {
    using P = std::filesystem::path;
    // Compared as text, "Clip10" would come before "clip2"; by value 1 < 2 < 10. The folders /a,
    // /b and /c run the other way, so sorting by full path would fail here.
    auto sorted = VideoFileTypes::naturalOrder({P("/a/Clip10.mp4"), P("/b/clip2.mp4"), P("/c/CLIP1.mp4")});
    EXPECT_EQ(sorted, (std::vector<P>{P("/c/CLIP1.mp4"), P("/b/clip2.mp4"), P("/a/Clip10.mp4")}));

    // Equal names keep their order: the sort is stable.
    auto same = VideoFileTypes::naturalOrder({P("/x/part.mp4"), P("/y/Part.mp4"), P("/a/a.mp4")});
    EXPECT_EQ(same, (std::vector<P>{P("/a/a.mp4"), P("/x/part.mp4"), P("/y/Part.mp4")}));
}
