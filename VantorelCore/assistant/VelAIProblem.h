#pragma once

#include <exception>
#include <optional>
#include <string>

#include "assistant/VelAIProjectFacts.h"

namespace vantorel {

// The classified failure the assistant conversation and report publish. It carries no words of
// its own beyond the service's detail text; the host words each kind.
struct VelAIProblem {
    enum class Kind { allowanceUsed, nothingToSend, failed, signedOut, offline, noAnswer };

    Kind kind = Kind::failed;
    std::optional<std::string> detail;                    // allowanceUsed, failed
    std::optional<VelAIProjectFacts::Failure> refusal;    // nothingToSend

    static VelAIProblem allowanceUsed(std::optional<std::string> detail) { return {Kind::allowanceUsed, std::move(detail), {}}; }
    static VelAIProblem nothingToSend(VelAIProjectFacts::Failure refusal) { return {Kind::nothingToSend, {}, std::move(refusal)}; }
    static VelAIProblem failed(std::optional<std::string> detail = std::nullopt) { return {Kind::failed, std::move(detail), {}}; }
    static VelAIProblem signedOut() { return {Kind::signedOut, {}, {}}; }
    static VelAIProblem offline() { return {Kind::offline, {}, {}}; }
    static VelAIProblem noAnswer() { return {Kind::noAnswer, {}, {}}; }

    // A failure of the client, the token provider or the transport; the facts' refusal is the
    // caller's to test first.
    static VelAIProblem from(const std::exception_ptr& failure);

    bool operator==(const VelAIProblem&) const = default;
};

} // namespace vantorel
