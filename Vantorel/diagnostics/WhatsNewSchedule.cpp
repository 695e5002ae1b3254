#include "diagnostics/WhatsNewSchedule.h"

namespace vantorel {

WhatsNewSchedule::Decision WhatsNewSchedule::decide(int64_t build, std::optional<int64_t> highestSeen,
                                                    bool hadRunBefore, bool relaunching) {
    if (!highestSeen) {
        // The first launch after installation only remembers; an update from a version that
        // stored nothing shows.
        if (!hadRunBefore) return Decision::recordSilently;
        return relaunching ? Decision::nothing : Decision::show;
    }
    if (*highestSeen < build) return relaunching ? Decision::nothing : Decision::show;
    return Decision::nothing;
}

std::string_view toString(WhatsNewSchedule::Decision decision) {
    switch (decision) {
    case WhatsNewSchedule::Decision::show: return "show";
    case WhatsNewSchedule::Decision::recordSilently: return "recordSilently";
    case WhatsNewSchedule::Decision::nothing: return "nothing";
    }
    return "nothing";
}

} // namespace vantorel
