#pragma once

namespace vantorel::DesktopMediaTypes {

// Lets the core's video check ask the desktop's MIME database about extensions its own list
// does not hold (an .ogv file is a video here even though the list leaves it out).
void install();

// Whether the desktop knows a type for this extension and it is audio or video content.
bool isAudioVisualExtension(const char* extension);

} // namespace vantorel::DesktopMediaTypes
