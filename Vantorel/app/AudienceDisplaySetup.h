#pragma once

namespace vantorel {

// Creates the audience display with the application, so every window's key router and the screen
// states reach it, and teaches it to follow the camera angles of a rebuilt player room.
void installAudienceDisplay();

} // namespace vantorel
