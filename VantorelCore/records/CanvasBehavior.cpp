/*
 * Answers two questions from a plain list of links: may one more link join it, and which buttons
 * does a given one start or stop. The refusal check goes from same button to repeated link to
 * contradiction, and the first hit decides the reason. The two listing functions walk the links
 * once and keep their order. Nothing is stored between calls, so callers pass the whole list each
 * time.
 */
#include "records/CanvasBehavior.h"

#include <algorithm>
#include <unordered_set>

namespace vantorel {

std::string CanvasBehavior::LinkRefusal::message() const {
    switch (reason) {
    case Reason::alreadySaid:
        switch (kind) {
        case CanvasLinkKind::activation: return "This button is already set to start that one.";
        case CanvasLinkKind::deactivation: return "This button is already set to stop that one.";
        case CanvasLinkKind::mutualExclusive: return "These two are already set to never run together.";
        }
        break;
    case Reason::sameButton: return "A button can't link to itself.";
    case Reason::neverTogether:
        return "These two are set to never run together \u2014 set from either button \u2014 so this one can't "
               "also start it.";
    case Reason::alreadyStops: return "This button already stops that one, so it can't also start it.";
    case Reason::alreadyStarts:
        return "This button already starts that one, so they can't be exclusive or stop each other.";
    }
    // Reached only when reason or kind matches no case above, and gives an empty text. The
    // switches have no default, so a new enumerator needs its own case.
    return {};
}

std::optional<CanvasBehavior::LinkRefusal> CanvasBehavior::refusal(CanvasLinkKind kind, std::string_view source,
                                                                   std::string_view target,
                                                                   const std::vector<CanvasLink>& links) {
    using Reason = LinkRefusal::Reason;
    if (source == target) return LinkRefusal::of(Reason::sameButton);
    // Repeats are judged per kind through joins, so an exclusion saved as B to A also counts as
    // said when A to B is asked for.
    const bool said =
        std::any_of(links.begin(), links.end(), [&](const auto& l) { return l.kind == kind && l.joins(source, target); });
    if (said) return LinkRefusal::alreadySaid(kind);

    bool exclusive = false, sourceStops = false, sourceStarts = false;
    // Gathers what already stands between the pair. An exclusion counts from either end, but
    // starts and stops count only when they leave source: with "B stops A" listed, "A starts B" is
    // still allowed, while "A stops B" refuses it.
    for (const auto& l : links) {
        const bool between = (l.sourceButtonId == source && l.targetButtonId == target) ||
                             (l.sourceButtonId == target && l.targetButtonId == source);
        if (!between) continue;
        const bool fromSource = l.sourceButtonId == source;
        exclusive |= l.kind == CanvasLinkKind::mutualExclusive;
        sourceStops |= l.kind == CanvasLinkKind::deactivation && fromSource;
        sourceStarts |= l.kind == CanvasLinkKind::activation && fromSource;
    }
    if (kind == CanvasLinkKind::activation) {
        // Tested before alreadyStops, so a pair with both an exclusion and a stop reports the
        // exclusion.
        if (exclusive) return LinkRefusal::of(Reason::neverTogether);
        if (sourceStops) return LinkRefusal::of(Reason::alreadyStops);
    } else if (sourceStarts) {
        return LinkRefusal::of(Reason::alreadyStarts);
    }
    return std::nullopt;
}

std::vector<std::string> CanvasBehavior::buttonsStarted(std::string_view buttonId,
                                                        const std::vector<CanvasLink>& links) {
    std::vector<std::string> out;
    std::unordered_set<std::string> taken;
    for (const auto& l : links) {
        if (l.kind != CanvasLinkKind::activation || l.sourceButtonId != buttonId) continue;
        // A link back to the button itself is dropped, and insert fails for an id seen before: A
        // to B, A to C, A to B gives B, C.
        if (l.targetButtonId == buttonId || !taken.insert(l.targetButtonId).second) continue;
        out.push_back(l.targetButtonId);
    }
    return out;
}

std::vector<std::string> CanvasBehavior::buttonsStopped(std::string_view buttonId,
                                                        const std::vector<CanvasLink>& links) {
    std::vector<std::string> out;
    std::unordered_set<std::string> taken;
    for (const auto& l : links) {
        std::optional<std::string> stopped;
        if (l.kind == CanvasLinkKind::deactivation && l.sourceButtonId == buttonId) {
            stopped = l.targetButtonId;
        } else if (l.kind == CanvasLinkKind::mutualExclusive) {
            // An exclusion works from either end, so the button may be source or target here;
            // otherEnd gives none when it is neither, and the link is then skipped.
            stopped = l.otherEnd(buttonId);
        }
        // One set serves both kinds, so a button that is both stopped and excluded is listed once,
        // at its first link.
        if (!stopped || *stopped == buttonId || !taken.insert(*stopped).second) continue;
        out.push_back(*stopped);
    }
    return out;
}

} // namespace vantorel
