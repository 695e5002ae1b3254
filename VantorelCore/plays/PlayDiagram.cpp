#include "plays/PlayDiagram.h"

#include <array>
#include <utility>

namespace vantorel {

namespace {

constexpr std::array<std::pair<PlayCategory, std::string_view>, 8> kNames = {{
    {PlayCategory::offense, "offense"},
    {PlayCategory::defense, "defense"},
    {PlayCategory::blob, "blob"},
    {PlayCategory::slob, "slob"},
    {PlayCategory::press, "press"},
    {PlayCategory::transition, "transition"},
    {PlayCategory::drill, "drill"},
    {PlayCategory::other, "other"},
}};

} // namespace

std::string toString(PlayCategory category) {
    for (const auto& [value, name] : kNames)
        if (value == category) return std::string(name);
    return "other";
}

std::optional<PlayCategory> playCategoryFromString(std::string_view raw) {
    for (const auto& [value, name] : kNames)
        if (name == raw) return value;
    return std::nullopt;
}

} // namespace vantorel
