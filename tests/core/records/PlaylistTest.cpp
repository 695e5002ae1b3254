/*
 * Checks the playlist record, its saved filters and the texts attached to its enumerations.
 * Filters answer two separate questions, whether something is active and how to describe it, and
 * the tests pin down where the answers differ. The JSON tests encode a sample playlist, compare
 * nested filter and overlay settings after decoding, then damage one key at a time. Optional parts
 * may be absent or null, while the required keys tested may be neither.
 */
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/Localized.h"
#include "records/Playlist.h"

using namespace vantorel;

namespace {

// The optional description, filter and overlay stay unset, so tests can check that an unset
// description is left out of the JSON and can add the others themselves.
Playlist samplePlaylist() {
    Playlist p;
    p.id = "PL";
    p.projectId = "P";
    p.name = "Drives";
    p.purpose = PlaylistPurpose::scouting;
    p.playlistType = PlaylistType::standalone;
    p.clipIds = {"C1", "C2"};
    p.sortOrder = 3;
    p.createdAt = Date::fromReferenceSeconds(4);
    return p;
}

} // namespace

TEST(PlaylistFilters, SummaryListsNonEmptyCriteriaInOrder) {
    PlaylistFilters f;
    EXPECT_FALSE(f.hasActiveFilters());
    EXPECT_EQ(f.summary(), "No filters");

    f.playerIds = std::vector<std::string>{"p1", "p2"};
    f.momentCategories = std::vector<std::string>{"A", "B"};
    f.quarters = std::vector<int64_t>{1, 3};
    f.sets = std::vector<std::string>{"Horns"};
    // Players appear as a count, categories by name and quarters with a Q prefix, with a middle
    // dot between groups. The sets filter is active but adds no text.
    EXPECT_EQ(f.summary(), "2 player(s) \u00B7 A, B \u00B7 Q1, Q3");
    f.layerTypes = std::vector<std::string>{"Made"};
    f.outcomes = std::vector<std::string>{"Missed", "Turnover"};
    // The order of groups is fixed by the summary, not by assignment: layer types were set after
    // the quarters, yet Made appears before Q1.
    EXPECT_EQ(f.summary(), "2 player(s) \u00B7 A, B \u00B7 Made \u00B7 Q1, Q3 \u00B7 Missed, Turnover");
}

TEST(PlaylistFilters, AnyNonEmptyListOrDurationBoundIsActive) {
    const std::vector<std::string> one{"x"};
    // Each case sets one field on a fresh filter, so every criterion has to be enough by itself.
    // The minimum duration is 0.0 on purpose: having a bound counts, not its size.
    struct Case {
        const char* name;
        std::function<void(PlaylistFilters&)> set;
    } cases[] = {
        {"players", [&](PlaylistFilters& f) { f.playerIds = one; }},
        {"categories", [&](PlaylistFilters& f) { f.momentCategories = one; }},
        {"layers", [&](PlaylistFilters& f) { f.layerTypes = one; }},
        {"quarters", [](PlaylistFilters& f) { f.quarters = std::vector<int64_t>{4}; }},
        {"outcomes", [&](PlaylistFilters& f) { f.outcomes = one; }},
        {"sets", [&](PlaylistFilters& f) { f.sets = one; }},
        {"shortest", [](PlaylistFilters& f) { f.minDuration = 0.0; }},
        {"longest", [](PlaylistFilters& f) { f.maxDuration = 30.0; }},
    };
    for (const auto& c : cases) {
        PlaylistFilters f;
        c.set(f);
        EXPECT_TRUE(f.hasActiveFilters()) << c.name;
    }
}

TEST(PlaylistFilters, ActiveButUnsummarisedCriteria) {
    PlaylistFilters onlyDuration;
    onlyDuration.minDuration = 2.0;
    EXPECT_TRUE(onlyDuration.hasActiveFilters());
    // Active and summarised are separate notions, so a caller cannot use this text to tell whether
    // filtering is on. The same holds for sets below.
    EXPECT_EQ(onlyDuration.summary(), "No filters");

    PlaylistFilters onlySets;
    onlySets.sets = std::vector<std::string>{"Horns"};
    EXPECT_TRUE(onlySets.hasActiveFilters());
    EXPECT_EQ(onlySets.summary(), "No filters");

    // Every list here is present but empty, which counts the same as unset. The values go in by
    // position, the fourth list being the one of integers.
    PlaylistFilters allEmpty{std::vector<std::string>{}, std::vector<std::string>{}, std::vector<std::string>{},
                             std::vector<int64_t>{},     std::vector<std::string>{}, std::vector<std::string>{},
                             std::nullopt,               std::nullopt};
    EXPECT_FALSE(allEmpty.hasActiveFilters());
    EXPECT_EQ(allEmpty.summary(), "No filters");
}

TEST(PlaylistFilters, EmptyObjectRoundTripsAndOrderMatters) {
    const auto f = nlohmann::json::parse("{}").get<PlaylistFilters>();
    EXPECT_EQ(f, PlaylistFilters{});
    // Unset criteria are left out instead of being written as null, so an empty filter stays an
    // empty object.
    EXPECT_EQ(nlohmann::json(f).dump(), "{}");
    PlaylistFilters a, b;
    a.momentCategories = std::vector<std::string>{"A", "B"};
    b.momentCategories = std::vector<std::string>{"B", "A"};
    // Lists are compared element by element, so the same categories in another order make a
    // different filter.
    EXPECT_NE(a, b);
    // A number written as a string is refused, not converted.
    EXPECT_THROW(nlohmann::json::parse(R"({"quarters":["1"]})").get<PlaylistFilters>(), nlohmann::json::exception);
}

TEST(Playlist, EnumerationsAndTheirTexts) {
    EXPECT_EQ(playlistPurposeFromString("Teaching"), PlaylistPurpose::teaching);
    // Lookup is case-sensitive and the two enumerations differ in style: purposes are stored
    // capitalised, types in lower case. An unknown text gives nullopt instead of a default.
    EXPECT_EQ(playlistPurposeFromString("teaching"), std::nullopt);
    EXPECT_EQ(playlistTypeFromString("standalone"), PlaylistType::standalone);
    EXPECT_EQ(playlistTypeFromString("Reference"), std::nullopt);
    EXPECT_EQ(colorHex(PlaylistPurpose::scouting), "ff9800");
    EXPECT_EQ(iconName(PlaylistPurpose::situational), "target");
    EXPECT_EQ(iconName(PlaylistType::standalone), "tray.full.fill");
    EXPECT_EQ(localizedName(PlaylistPurpose::development, "en"),
              Localized::string("playlist.purpose.development", "en"));
    EXPECT_EQ(localizedDescription(PlaylistType::reference, "en"),
              Localized::string("playlist.storage.reference.description", "en"));
}

TEST(Playlist, JsonKeepsNestedCriteriaAndOverlayAndIsStrict) {
    Playlist p = samplePlaylist();
    // The optional has to hold a filter before the next line can reach into it.
    p.filterCriteria = PlaylistFilters{};
    p.filterCriteria->quarters = std::vector<int64_t>{2};
    p.overlayConfig = OverlayConfig{{"moment", "layer:Result"}, OverlayConfig::OverlayPosition::top, true};
    nlohmann::json j = p;
    EXPECT_EQ(j["purpose"], "Scouting");
    EXPECT_EQ(j["playlistType"], "standalone");
    EXPECT_FALSE(j.contains("description"));
    const auto back = j.get<Playlist>();
    EXPECT_EQ(back.filterCriteria, p.filterCriteria);
    EXPECT_EQ(back.overlayConfig, p.overlayConfig);

    EXPECT_EQ(back.clipIds, p.clipIds);

    j["description"] = nullptr;
    EXPECT_EQ(j.get<Playlist>().description, std::nullopt);
    for (const char* key : {"purpose", "playlistType", "clipIds", "sortOrder", "createdAt", "name"}) {
        // A fresh copy each round keeps the damage to one key. Null and missing are tried in turn,
        // because a decoder could reject one and let the other through.
        nlohmann::json broken = j;
        broken[key] = nullptr;
        EXPECT_THROW(broken.get<Playlist>(), nlohmann::json::exception) << key;
        broken.erase(key);
        EXPECT_THROW(broken.get<Playlist>(), nlohmann::json::exception) << key;
    }
}
