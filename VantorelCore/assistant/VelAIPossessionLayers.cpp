/*
 * Maps the names of the draft categories in each shipped language back to the canonical ones, and
 * reads how a possession ended from its layers. DraftNames fills its map once, from the catalogue
 * folders found on disk, and later lookups stay in memory; ending() and offensiveRebounds() keep
 * no state and compare layer types exactly.
 */
#include "assistant/VelAIPossessionLayers.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "records/Localized.h"

namespace vantorel {

namespace {

constexpr const char* kDraftOffenseKey = "velai.draft.offense";
constexpr const char* kDraftDefenseKey = "velai.draft.defense";

// The languages the core ships catalogues for, in name order.
std::vector<std::string> shippedLanguages() {
    std::vector<std::string> languages;
    // With an error_code, a missing or unreadable folder ends the loop instead of throwing;
    // DraftNames then knows the canonical names alone.
    std::error_code error;
    const auto folder = Localized::resourcesDirectory() / "l10n" / "core";
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error)) languages.push_back(it->path().filename().string());
    std::sort(languages.begin(), languages.end());
    return languages;
}

// The points after the last "+" of a "Made Basket" result, when they are a whole number.
std::optional<int64_t> scoredPoints(std::string_view value) {
    // "Made Basket + 2" leaves " 2" here, which gives 2. Empty pieces are skipped, so a trailing
    // "+" changes nothing; "Made Basket" alone stays whole and fails the number test below.
    std::string_view last;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t plus = std::min(value.find('+', start), value.size());
        if (plus > start) last = value.substr(start, plus - start);
        start = plus + 1;
    }
    const auto first = last.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    last = last.substr(first, last.find_last_not_of(" \t") - first + 1);
    int64_t points = 0;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), points);
    // The end check refuses trailing text such as "2 pts"; a number too large for int64_t is an
    // error, and both give no points.
    if (error != std::errc() || end != last.data() + last.size()) return std::nullopt;
    return points;
}

} // namespace

std::string VelAIPossessionLayers::localizedName(std::string_view draft, std::string_view locale) {
    return Localized::string(draft == kDefense ? kDraftDefenseKey : kDraftOffenseKey, locale);
}

VelAIPossessionLayers::DraftNames::DraftNames() {
    const auto languages = shippedLanguages();
    for (const char* draft : kDraftCategories) {
        draftByName_[draft] = draft;
        for (const auto& language : languages) draftByName_[localizedName(draft, language)] = draft;
    }
}

std::string VelAIPossessionLayers::DraftNames::canonical(const std::string& name) const {
    const auto found = draftByName_.find(name);
    return found == draftByName_.end() ? name : found->second;
}

VelAIPossessionLayers::Ending VelAIPossessionLayers::ending(const std::vector<Layer>& layers) {
    const auto result =
        std::find_if(layers.begin(), layers.end(), [](const Layer& layer) { return layer.layerType == kResult; });
    if (result == layers.end() || !result->value) return Ending::unknown();
    const std::string& value = *result->value;
    // A prefix test, because the points follow the words; the other results must match exactly. A
    // basket whose points do not read still counts as a score.
    if (value.starts_with(kMadeBasket)) return Ending::score(scoredPoints(value));
    if (value == kNoScore || value == kTurnoverOrStop) return Ending::noScore();
    return Ending::unknown();
}

int64_t VelAIPossessionLayers::offensiveRebounds(const std::vector<Layer>& layers) {
    return std::count_if(layers.begin(), layers.end(),
                         [](const Layer& layer) { return layer.layerType == kOffensiveRebound; });
}

} // namespace vantorel
