/*
 * Turns typed player details into bounded values or the message key of the first refusal, and
 * words a failed team creation. The number parser settles sign, digits and 64-bit range, and the
 * form check then applies the narrower bounds to what it returns. The form check yields an
 * untranslated key, whereas the team message comes out already localized.
 */
#include "engines/roster/RosterChecks.h"

#include <charconv>

#include "services/AppLanguage.h"
#include "teams/RosterName.h"
#include "teams/RosterText.h"

namespace vantorel {

std::optional<int64_t> wholeNumber(const std::string& text) {
    std::string_view digits(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // With one sign removed, anything but digits ends the parse, so "+-5", "-" and "1.5" give
    // none.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (!negative && magnitude > uint64_t(INT64_MAX)) return std::nullopt;
    // The negative side reaches one further: "-9223372036854775808" has the magnitude INT64_MAX +
    // 1, and subtracting it from 0 in unsigned arithmetic gives the bit pattern of INT64_MIN.
    if (negative && magnitude > uint64_t(INT64_MAX) + 1) return std::nullopt;
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

std::expected<CheckedPlayerForm, const char*> checkPlayerForm(const PlayerFormText& form, const char* emptyNameKey) {
    CheckedPlayerForm checked;
    checked.name = RosterText::trimmed(form.name);
    // The caller's pointer is returned as it is, so its text must outlive the result.
    if (checked.name.empty()) return std::unexpected(emptyNameKey);
    const std::string jersey = RosterText::trimmed(form.jerseyNumber);
    if (!jersey.empty()) {
        const auto number = wholeNumber(jersey);
        // An empty field leaves the number unset, but other text must be a number in range: " 7 "
        // gives 7, while "7a" and "100" are refused.
        if (!number || *number < kJerseyMin || *number > kJerseyMax)
            return std::unexpected("Jersey number must be between 0 and 99");
        checked.jerseyNumber = number;
    }
    // A measure is read as typed: one that is not a whole number ("180cm", " 180") is left out
    // without a word, and only a number out of range is refused.
    const auto measure = [](const std::string& typed, std::optional<int64_t>& into, int64_t low, int64_t high) {
        into = wholeNumber(typed);
        return !into || (*into >= low && *into <= high);
    };
    if (!measure(form.heightCm, checked.heightCm, kHeightMinCm, kHeightMaxCm))
        return std::unexpected("Height must be between 100 and 250 cm");
    if (!measure(form.weightKg, checked.weightKg, kWeightMinKg, kWeightMaxKg))
        return std::unexpected("Weight must be between 30 and 200 kg");
    return checked;
}

std::string teamCreationMessage(TeamCreationFailure reason, const std::optional<TeamsError>& error) {
    switch (reason) {
    case TeamCreationFailure::noName: return localized("Please enter a team name").toStdString();
    case TeamCreationFailure::noBasketball:
        return localized("Basketball sport type not found. Please check database setup.").toStdString();
    case TeamCreationFailure::database:
        // Without an error the placeholder is filled with an empty string.
        return localized("Failed to create team: %@", {error ? error->message(AppLanguage::currentLocale()) : std::string()})
            .toStdString();
    }
    return {};
}

std::optional<std::string> optionalTrimmed(const std::string& text) { return nonEmptyTrimmed(text); }

} // namespace vantorel
