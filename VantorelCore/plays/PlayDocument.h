#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "court/CourtRules.h"
#include "court/CourtSpec.h"
#include "geometry/PathGeometry.h"
#include "plays/PlayFrame.h"

namespace vantorel {

enum class PlaySide { offense, defense };
enum class PlayTokenDisplay { numbers, positions, symbols };

std::string toString(PlaySide side);
std::optional<PlaySide> playSideFromString(std::string_view text);
std::string toString(PlayTokenDisplay display);
std::optional<PlayTokenDisplay> playTokenDisplayFromString(std::string_view text);
std::string title(PlaySide side, const std::optional<std::string>& locale = std::nullopt);
std::string title(PlayTokenDisplay display, const std::optional<std::string>& locale = std::nullopt);

// One player marker of a play.
struct PlayToken {
    std::string id;
    PlaySide side = PlaySide::offense;
    int64_t number = 1;
    std::optional<std::string> label;
    std::optional<std::string> colorHex;
    std::optional<std::string> rosterPlayerId;
    std::optional<std::string> rosterName;

    bool operator==(const PlayToken&) const = default;

    std::string displayText(PlayTokenDisplay display, const std::optional<std::string>& locale = std::nullopt) const;
    std::string positionLabel(const std::optional<std::string>& locale = std::nullopt) const;
    // A sentence naming the token for reading aloud.
    std::string spokenDescription(const std::optional<std::string>& locale = std::nullopt) const;
};

void to_json(nlohmann::json& j, const PlayToken& token);

namespace PlayRoster {
inline constexpr int playersPerSide = 5;
std::string displayText(PlaySide side, int64_t number, const std::optional<std::string>& label,
                        PlayTokenDisplay display, const std::optional<std::string>& locale = std::nullopt);
// "position.1" … "position.5" for 1 to 5, empty for other numbers.
std::string positionLabel(int64_t number, const std::optional<std::string>& locale = std::nullopt);
} // namespace PlayRoster

// The drawing of one play. Side colours are kept normalised ("#" and upper-case hex digits).
struct PlayDocument {
    static constexpr int64_t currentVersion = 2;
    static constexpr std::string_view defaultOffenseColor = "#2979FF";
    static constexpr std::string_view defaultDefenseColor = "#F0463C";

    int64_t version = currentVersion;
    CourtRules rules = CourtRules::fiba;
    CourtMode mode = CourtMode::half;
    std::optional<CourtOrientation> orientation;
    PlayTokenDisplay tokenDisplay = PlayTokenDisplay::numbers;
    std::string offenseColorHex{defaultOffenseColor};
    std::string defenseColorHex{defaultDefenseColor};
    std::vector<PlayToken> tokens;
    std::vector<PlayProp> props;
    std::vector<PlayFrame> frames;
    std::optional<std::string> rosterTeamId;
    std::optional<std::string> defenseRosterTeamId;

    PlayDocument() = default;
    PlayDocument(int64_t version, CourtRules rules, CourtMode mode, std::optional<CourtOrientation> orientation,
                 PlayTokenDisplay tokenDisplay, std::string_view offenseColorHex, std::string_view defenseColorHex,
                 std::vector<PlayToken> tokens, std::vector<PlayProp> props, std::vector<PlayFrame> frames,
                 std::optional<std::string> rosterTeamId, std::optional<std::string> defenseRosterTeamId);

    bool operator==(const PlayDocument&) const = default;

    // Every "#" off both ends, upper-cased, one "#" in front.
    static std::string normalizedColor(std::string_view text);

    CourtSpec spec() const { return CourtSpec(rules); }
    bool isFullCourt() const { return mode == CourtMode::full; }
    // The court with a 4-foot margin on every side, in feet.
    GeoRect courtRect() const;
    bool isFromNewerVersion() const { return version > currentVersion; }
    const PlayToken* token(const std::string& id) const;
    std::vector<PlayToken> tokensOn(PlaySide side) const;
    std::vector<PlayToken> offense() const { return tokensOn(PlaySide::offense); }
    std::vector<PlayToken> defense() const { return tokensOn(PlaySide::defense); }
    int64_t nextNumber(PlaySide side, std::optional<int64_t> preferring = std::nullopt) const;
    // None when the token is missing or the player already stands on a token.
    std::optional<PlayDocument> assigningRosterPlayer(const std::string& playerId, const std::string& name,
                                                      std::optional<int64_t> number,
                                                      const std::string& tokenId) const;
    const std::string& colorHex(PlaySide side) const;
    void setColorHex(PlaySide side, std::string_view text);
    std::string colorHexForToken(const PlayToken& token) const;
    const PlayFrame* frame(int64_t index) const;
    PlayDocument mirrored() const;

    static PlayDocument starter(CourtRules rules, CourtMode mode, int players, bool withDefense,
                                PlayTokenDisplay display);
};

// Written with absent optional members left out. Read leniently: each key falls back to its
// default, an unreadable element of a list is skipped (and logged); only a value that is not a
// JSON object fails.
void to_json(nlohmann::json& j, const PlayDocument& document);
void from_json(const nlohmann::json& j, PlayDocument& document);

// The lenient element readers, shared with templates and tests.
PlayToken readPlayToken(const nlohmann::json& j);
PlayFrame readPlayFrame(const nlohmann::json& j);
PlayAction readPlayAction(const nlohmann::json& j);

} // namespace vantorel
