/*
 * The builders fill brace lists by position, so the values must follow the member order of the
 * records; a member inserted in the middle shifts those after it.
 */
#pragma once

// Short builders of play records shared by the plays tests.
#include <optional>
#include <string>
#include <vector>

#include "plays/PlayDocument.h"
#include "plays/PlayFrame.h"

namespace vantorel::test {

inline PlayToken token(std::string id, PlaySide side, int64_t number) {
    return {std::move(id), side, number, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

inline PlayAction action(std::string id, PlayActionKind kind, std::optional<std::string> actor,
                         std::optional<std::string> target, std::vector<CourtPoint> points,
                         std::optional<PlayActionTiming> timing = std::nullopt) {
    // The false leaves the path uncurved; a test that needs a curved action must build it itself.
    return {std::move(id), kind, std::move(actor), std::move(target), {std::move(points), false},
            std::nullopt, std::nullopt, timing};
}

} // namespace vantorel::test
