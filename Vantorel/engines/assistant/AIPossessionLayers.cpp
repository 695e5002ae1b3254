/*
 * Translates between stored layer texts and possession results. endingLabel writes the result
 * text, and ending reads it back from a possession's layers through the small parsing helpers, so
 * the two must keep the same wording and "+" format. Text that doesn't fit gives an unknown ending
 * or a score without points, not an error. Nothing here keeps state.
 */
#include "engines/assistant/AIPossessionLayers.h"

#include <charconv>
#include <string_view>

#include "services/AppLanguage.h"

namespace vantorel {

namespace {

std::string_view trimmedWhitespace(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\f\v");
    return text.substr(first, last - first + 1);
}

// A decimal integer with an optional sign and nothing else; none on overflow.
std::optional<int64_t> wholeNumber(std::string_view text) {
    // from_chars accepts a minus but not a plus, so one plus is removed first; a second one is
    // refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end means trailing characters, so "3pts" is no number at all rather than
    // 3.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The piece after the last "+", empty pieces dropped.
std::string_view lastPiece(std::string_view value) {
    std::string_view last;
    size_t start = 0;
    // start may equal the size after a closing "+"; the piece is then empty and the earlier one
    // stays. "Made Basket +3" gives "3", while "Made Basket" comes back whole and later fails to
    // read as a number.
    while (start <= value.size()) {
        const auto plus = value.find('+', start);
        const auto piece = value.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        if (!piece.empty()) last = piece;
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    return last;
}

} // namespace

std::map<std::string, std::string> AIPossessionLayers::layerNames() {
    std::map<std::string, std::string> names;
    for (const char* canonical : {kOffenseCategory, kDefenseCategory}) {
        // The canonical name is a key too, so stored names resolve whatever the translations are.
        names[canonical] = canonical;
        for (const char* language : kLanguages) names[AppLanguage::lookup(canonical, std::string(language))] = canonical;
    }
    return names;
}

std::string AIPossessionLayers::endingLabel(std::optional<int64_t> points, bool scored) {
    if (!scored) return kNoScore;
    if (!points) return kScored;
    // With 2 points this gives "Made Basket +2", which ending() reads back as a score of 2.
    return std::string(kScored) + " +" + std::to_string(*points);
}

AIPossessionLayers::Ending AIPossessionLayers::ending(const std::vector<Layer>& layers) {
    for (const auto& layer : layers) {
        if (layer.layerType != kResultLayer) continue;
        // The first result layer settles the matter even without a value; later ones aren't
        // consulted.
        if (!layer.value) return Ending::unknown();
        const std::string_view value = *layer.value;
        if (value.starts_with(kScored)) {
            // "Made Basket +3": points only when the piece after the last "+" reads as a number.
            return Ending::score(wholeNumber(trimmedWhitespace(lastPiece(value))));
        }
        if (value == kNoScore || value == kTurnoverOrStop) return Ending::noScore();
        return Ending::unknown();
    }
    return Ending::unknown();
}

int64_t AIPossessionLayers::offensiveReboundCount(const std::vector<Layer>& layers) {
    int64_t count = 0;
    for (const auto& layer : layers)
        if (layer.layerType == kOffensiveReboundLayer) ++count;
    return count;
}

} // namespace vantorel
