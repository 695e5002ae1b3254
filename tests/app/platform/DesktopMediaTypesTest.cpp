/*
 * Checks which extensions count as audio or video, asked directly and through VideoFileTypes after
 * install.
 */
#include <gtest/gtest.h>

#include "package/VideoFileTypes.h"
#include "platform/media/DesktopMediaTypes.h"

using namespace vantorel;

TEST(DesktopMediaTypes, AnswersForExtensionsTheCoreListLeavesOut) {
    EXPECT_TRUE(DesktopMediaTypes::isAudioVisualExtension("ogv"));
    EXPECT_FALSE(DesktopMediaTypes::isAudioVisualExtension("txt"));
    EXPECT_FALSE(DesktopMediaTypes::isAudioVisualExtension("qqqzz"));

    DesktopMediaTypes::install();
    EXPECT_TRUE(VideoFileTypes::isVideo("/footage/clip.ogv"));
    EXPECT_FALSE(VideoFileTypes::isVideo("/footage/notes.pdf"));
    // The lookup is shared static state, so it is cleared for the tests that follow.
    VideoFileTypes::setTypeLookup(nullptr);
}
