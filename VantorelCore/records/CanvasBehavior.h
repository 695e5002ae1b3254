#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/CanvasLink.h"

namespace vantorel {

// Whether a new link may join a blueprint's links, and which buttons a button starts and stops.
// Only button ids are compared.
class CanvasBehavior {
public:
    // Why a link is refused; the messages are fixed English texts shown as they stand.
    struct LinkRefusal {
        enum class Reason { alreadySaid, sameButton, neverTogether, alreadyStops, alreadyStarts };
        Reason reason = Reason::sameButton;
        CanvasLinkKind kind = CanvasLinkKind::activation; // meaningful for alreadySaid only

        static LinkRefusal alreadySaid(CanvasLinkKind k) { return {Reason::alreadySaid, k}; }
        static LinkRefusal of(Reason r) { return {r, CanvasLinkKind::activation}; }

        std::string message() const;
        bool operator==(const LinkRefusal& other) const {
            return reason == other.reason && (reason != Reason::alreadySaid || kind == other.kind);
        }
    };

    // None when a link of `kind` from `source` to `target` may be added to `links`.
    static std::optional<LinkRefusal> refusal(CanvasLinkKind kind, std::string_view source, std::string_view target,
                                              const std::vector<CanvasLink>& links);
    // Ids the button starts, without repeats, in the order of the links that name them first.
    static std::vector<std::string> buttonsStarted(std::string_view buttonId, const std::vector<CanvasLink>& links);
    // Ids the button stops or excludes, without repeats, in link order.
    static std::vector<std::string> buttonsStopped(std::string_view buttonId, const std::vector<CanvasLink>& links);
};

} // namespace vantorel
