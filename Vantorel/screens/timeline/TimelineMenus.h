#pragma once

#include <functional>
#include <string>

#include <QMenu>

#include "engines/tagging/MomentAlignment.h"
#include "screens/timeline/TimelineTrack.h"

namespace vantorel {

class TimelineSession;

// The timeline's context menus, built from the session each time they open.
namespace TimelineMenus {

// The moment menu of a bar; none for a bar without a moment.
QMenu* momentMenu(TimelineSession& session, const TimelineSegment& segment, QWidget* parent);
// The menu of a row label.
QMenu* rowMenu(TimelineSession& session, const std::string& row, QWidget* parent);
// "Align to Playhead": Selected Moments, From This Moment On, All Moments; the first two need a
// chosen moment, and no action disables the whole menu.
QMenu* alignMenu(int chosenCount, bool showsIcon, std::function<void(MomentAlignment::Mode)> align, QWidget* parent);

} // namespace TimelineMenus

} // namespace vantorel
