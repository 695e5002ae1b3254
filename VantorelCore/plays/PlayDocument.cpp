/*
 * Turns a play's tokens into display and spoken text and offers the lookups, renumbering,
 * recolouring, mirroring and starter set-up of a document. Tokens hold identity but no position;
 * frames map token ids to spots, so an id must stay the same across both. Token texts go through
 * PlayRoster, where a label beats the display mode, and translated ones end in Localized. Roster
 * assignment and mirroring return a changed copy, while setColorHex edits in place.
 */
#include "plays/PlayDocument.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "court/CourtSpots.h"
#include "plays/PlayVector.h"
#include "records/Localized.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

constexpr double kMargin = 4;
// Feet from an attacker toward the basket at which starter puts his defender.
constexpr double kDefenderGap = 3;
// At or below this distance two points count as one, since no direction can be taken between them.
constexpr double kSamePointEpsilon = 0.01;

std::string localeOr(const std::optional<std::string>& locale) {
    return locale ? *locale : Localized::currentLocale();
}

} // namespace

std::string toString(PlaySide side) { return side == PlaySide::defense ? "defense" : "offense"; }

std::optional<PlaySide> playSideFromString(std::string_view text) {
    if (text == "offense") return PlaySide::offense;
    if (text == "defense") return PlaySide::defense;
    return std::nullopt;
}

// These words also end the "play.display." keys built by title and are what
// playTokenDisplayFromString matches, so changing one changes all three uses.
std::string toString(PlayTokenDisplay display) {
    switch (display) {
    case PlayTokenDisplay::numbers: return "numbers";
    case PlayTokenDisplay::positions: return "positions";
    case PlayTokenDisplay::symbols: return "symbols";
    }
    return "numbers";
}

std::optional<PlayTokenDisplay> playTokenDisplayFromString(std::string_view text) {
    // Comparing against toString keeps the spelling in one place. A new enumerator has to be added
    // to this list or its text will not be read back. The match is exact, including case.
    for (auto d : {PlayTokenDisplay::numbers, PlayTokenDisplay::positions, PlayTokenDisplay::symbols})
        if (toString(d) == text) return d;
    return std::nullopt;
}

std::string title(PlaySide side, const std::optional<std::string>& locale) {
    const std::string key = "play.side." + toString(side);
    return Localized::string(key, localeOr(locale));
}

std::string title(PlayTokenDisplay display, const std::optional<std::string>& locale) {
    const std::string key = "play.display." + toString(display);
    return Localized::string(key, localeOr(locale));
}

// ---- Token texts ----

namespace PlayRoster {

std::string positionLabel(int64_t number, const std::optional<std::string>& locale) {
    // The empty result tells displayText to fall back to the plain number.
    if (number < 1 || number > 5) return {};
    const std::string key = "position." + std::to_string(number);
    return Localized::string(key, localeOr(locale));
}

// A non-empty label wins in every display mode; an empty one counts as absent. Without a label,
// defender 4 reads "X4" as a number and "X" as a symbol, while attacker 4 reads "4" and "O".
std::string displayText(PlaySide side, int64_t number, const std::optional<std::string>& label,
                        PlayTokenDisplay display, const std::optional<std::string>& locale) {
    if (label && !label->empty()) return *label;
    const bool defense = side == PlaySide::defense;
    switch (display) {
    case PlayTokenDisplay::numbers: return (defense ? "X" : "") + std::to_string(number);
    case PlayTokenDisplay::positions: {
        std::string position = positionLabel(number, locale);
        // Numbers without a position, such as 7, show as "7" on both sides, with no "X" for a
        // defender.
        return position.empty() ? std::to_string(number) : position;
    }
    case PlayTokenDisplay::symbols: return defense ? "X" : "O";
    }
    return std::to_string(number);
}

} // namespace PlayRoster

std::string PlayToken::displayText(PlayTokenDisplay display, const std::optional<std::string>& locale) const {
    return PlayRoster::displayText(side, number, label, display, locale);
}

std::string PlayToken::positionLabel(const std::optional<std::string>& locale) const {
    return PlayRoster::positionLabel(number, locale);
}

std::string PlayToken::spokenDescription(const std::optional<std::string>& locale) const {
    const std::string where = localeOr(locale);
    // A roster name takes precedence over the label and is spoken together with the number; only
    // unnamed tokens are told apart as defender or player.
    if (rosterName && !rosterName->empty())
        return Localized::formatted("token.named", where, {*rosterName, std::to_string(number)});
    const std::string argument = label ? *label : std::to_string(number);
    return Localized::formatted(side == PlaySide::defense ? "token.defender" : "token.player", where, {argument});
}

// ---- Document ----

PlayDocument::PlayDocument(int64_t version_, CourtRules rules_, CourtMode mode_,
                           std::optional<CourtOrientation> orientation_, PlayTokenDisplay tokenDisplay_,
                           std::string_view offenseColorHex_, std::string_view defenseColorHex_,
                           std::vector<PlayToken> tokens_, std::vector<PlayProp> props_,
                           std::vector<PlayFrame> frames_, std::optional<std::string> rosterTeamId_,
                           std::optional<std::string> defenseRosterTeamId_)
    : version(version_), rules(rules_), mode(mode_), orientation(orientation_), tokenDisplay(tokenDisplay_),
      offenseColorHex(normalizedColor(offenseColorHex_)), defenseColorHex(normalizedColor(defenseColorHex_)),
      tokens(std::move(tokens_)), props(std::move(props_)), frames(std::move(frames_)),
      rosterTeamId(std::move(rosterTeamId_)), defenseRosterTeamId(std::move(defenseRosterTeamId_)) {}

// For example "##2979ff#" becomes "#2979FF". Text that is empty or all "#" gives a lone "#".
// Neither length nor digits are checked.
std::string PlayDocument::normalizedColor(std::string_view text) {
    size_t start = 0, end = text.size();
    while (start < end && text[start] == '#') ++start;
    while (end > start && text[end - 1] == '#') --end;
    std::string out = "#";
    // toupper is undefined for negative values other than EOF, so the char goes through unsigned
    // char first.
    for (size_t i = start; i < end; ++i) out += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return out;
}

// x runs from the middle of the court and y from the near baseline. With width 50 and length 94, a
// half court gives {-29, -4, 58, 55}, as 94 / 2 + 8 is 55.
GeoRect PlayDocument::courtRect() const {
    const CourtSpec s = spec();
    const double height = isFullCourt() ? s.length : s.length / 2;
    return {-s.width / 2 - kMargin, -kMargin, s.width + 2 * kMargin, height + 2 * kMargin};
}

// The pointer looks into tokens, so adding or erasing tokens can leave it dangling.
const PlayToken* PlayDocument::token(const std::string& id) const {
    for (const auto& t : tokens)
        if (t.id == id) return &t;
    return nullptr;
}

// Returns copies in document order; edits to them do not reach the document.
std::vector<PlayToken> PlayDocument::tokensOn(PlaySide side) const {
    std::vector<PlayToken> out;
    for (const auto& t : tokens)
        if (t.side == side) out.push_back(t);
    return out;
}

// Numbers are unique per side only, so both sides may have a 1. With 1, 2 and 4 used, preferring 7
// gives 7, while preferring 4 gives 3, the lowest gap.
int64_t PlayDocument::nextNumber(PlaySide side, std::optional<int64_t> preferring) const {
    std::set<int64_t> used;
    for (const auto& t : tokens)
        if (t.side == side) used.insert(t.number);
    if (preferring && !used.contains(*preferring)) return *preferring;
    int64_t n = 1;
    while (used.contains(n)) ++n;
    return n;
}

std::optional<PlayDocument> PlayDocument::assigningRosterPlayer(const std::string& playerId, const std::string& name,
                                                                std::optional<int64_t> number,
                                                                const std::string& tokenId) const {
    const auto target = std::find_if(tokens.begin(), tokens.end(), [&](const PlayToken& t) { return t.id == tokenId; });
    if (target == tokens.end()) return std::nullopt;
    // Both sides are searched, the target included, so assigning a player again to his own token
    // is refused too.
    for (const auto& t : tokens)
        if (t.rosterPlayerId && *t.rosterPlayerId == playerId) return std::nullopt;
    const size_t index = static_cast<size_t>(target - tokens.begin());
    // The number is chosen on a copy lacking the target, so that the target's own number counts as
    // free. Without a requested number a token 4 stays 4 unless another token of its side also has
    // 4.
    PlayDocument without = *this;
    without.tokens.erase(without.tokens.begin() + static_cast<std::ptrdiff_t>(index));
    const int64_t chosen = without.nextNumber(target->side, number ? number : std::optional<int64_t>(target->number));
    PlayDocument out = *this;
    out.tokens[index].rosterPlayerId = playerId;
    out.tokens[index].rosterName = name;
    out.tokens[index].number = chosen;
    return out;
}

const std::string& PlayDocument::colorHex(PlaySide side) const {
    return side == PlaySide::offense ? offenseColorHex : defenseColorHex;
}

void PlayDocument::setColorHex(PlaySide side, std::string_view text) {
    (side == PlaySide::offense ? offenseColorHex : defenseColorHex) = normalizedColor(text);
}

// A token's own colour is returned as stored; only the side colours pass through normalizedColor.
std::string PlayDocument::colorHexForToken(const PlayToken& token) const {
    if (token.colorHex) return *token.colorHex;
    return colorHex(token.side);
}

const PlayFrame* PlayDocument::frame(int64_t index) const {
    // Negative values must be turned away before the cast, which would make them huge.
    if (index < 0 || index >= static_cast<int64_t>(frames.size())) return nullptr;
    return &frames[static_cast<size_t>(index)];
}

// Tokens need no change because positions live in the props and frames; ids stay the same, so
// spots still match.
PlayDocument PlayDocument::mirrored() const {
    PlayDocument out = *this;
    for (auto& p : out.props) p = p.mirrored();
    for (auto& f : out.frames) f = f.mirrored();
    return out;
}

PlayDocument PlayDocument::starter(CourtRules rules, CourtMode mode, int players, bool withDefense,
                                   PlayTokenDisplay display) {
    // The upper bound of five also keeps order[i - 1] within its five entries.
    const int n = std::clamp(players, 0, PlayRoster::playersPerSide);
    const CourtSpec spec(rules);
    const auto positions = CourtSpots::positions(spec);
    const CourtSpot order[] = {CourtSpot::top, CourtSpot::rightWing, CourtSpot::leftWing, CourtSpot::rightCorner,
                               CourtSpot::leftCorner};
    const CourtPoint basket = spec.rim();

    PlayDocument document;
    document.rules = rules;
    document.mode = mode;
    document.tokenDisplay = display;
    PlayFrame frame;
    frame.id = newUuidString();
    std::vector<PlayToken> defenders;
    for (int i = 1; i <= n; ++i) {
        PlayToken token{newUuidString(), PlaySide::offense, i, {}, {}, {}, {}};
        const auto it = positions.find(order[i - 1]);
        // A spot the court does not offer falls back to the basket.
        const CourtPoint p = it == positions.end() ? basket : it->second;
        frame.spots[token.id] = p;
        document.tokens.push_back(token);
        if (withDefense) {
            PlayToken defender{newUuidString(), PlaySide::defense, i, {}, {}, {}, {}};
            // The defender stands on the line to the basket: for a player at (0, 25) and a basket
            // at (0, 5), d is 20 and he lands at (0, 22). A player on the basket itself gets his
            // defender on the same point, which avoids dividing by zero.
            const CourtPoint toBasket = basket - p;
            const double d = norm(toBasket);
            frame.spots[defender.id] = d <= kSamePointEpsilon ? p
                                                               : CourtPoint{p.x + kDefenderGap * toBasket.x / d,
                                                                            p.y + kDefenderGap * toBasket.y / d};
            defenders.push_back(defender);
        }
    }
    // Defenders are gathered apart so that all attackers come first, which makes the front token
    // attacker 1, who gets the ball below. With zero players the single frame has no carrier.
    document.tokens.insert(document.tokens.end(), defenders.begin(), defenders.end());
    if (!document.tokens.empty()) frame.ballCarrierId = document.tokens.front().id;
    document.frames.push_back(std::move(frame));
    return document;
}

} // namespace vantorel
