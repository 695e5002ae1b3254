/*
 * Checks the play document and its parts: tolerant JSON reading, writing, frame copies, numbering,
 * colours and display texts. The JSON tests read text through one helper and often write the
 * result back, so they pin both what is kept in memory and what a save would contain. The other
 * tests build documents by hand or with PlayDocument::starter. Generated ids differ from run to
 * run, so they are checked for form or difference, not for a value.
 */
#include <set>

#include <gtest/gtest.h>

#include "PlayBuilders.h"
#include <nlohmann/json.hpp>

#include "plays/PlayDocument.h"
#include "support/Uuid.h"

using namespace vantorel;
using test::action;
using test::token;
using nlohmann::json;

namespace {

// Throws json::exception on malformed text, and also when the top level is not an object, as the
// array case below shows.
PlayDocument read(std::string_view text) { return json::parse(text).get<PlayDocument>(); }

} // namespace

TEST(PlayDocumentJson, AnEmptyObjectReadsAsTheDefaults) {
    const PlayDocument d = read("{}");
    EXPECT_EQ(d.version, 2);
    EXPECT_EQ(d.rules, CourtRules::fiba);
    EXPECT_EQ(d.mode, CourtMode::half);
    EXPECT_FALSE(d.orientation);
    EXPECT_EQ(d.tokenDisplay, PlayTokenDisplay::numbers);
    EXPECT_EQ(d.offenseColorHex, "#2979FF");
    EXPECT_EQ(d.defenseColorHex, "#F0463C");
    EXPECT_TRUE(d.tokens.empty() && d.props.empty() && d.frames.empty());
    EXPECT_FALSE(d.rosterTeamId || d.defenseRosterTeamId);
    EXPECT_EQ(d, PlayDocument());
    // Falling back to defaults applies inside an object; a top-level array is an error.
    EXPECT_THROW(json::parse("[1]").get<PlayDocument>(), json::exception);
}

TEST(PlayDocumentJson, KeysFallBackOneByOne) {
    struct Case {
        const char* text;
        // Gets the document as read and the JSON written from it. The rows' lambdas must stay
        // without captures, or they no longer convert to this function pointer.
        void (*check)(const PlayDocument&, const json& written);
    } cases[] = {
        {R"({"version":1})", [](const PlayDocument& d, const json& w) {
             EXPECT_FALSE(d.isFromNewerVersion());
             // A lower version is raised to 2 on writing, while the row below keeps its 5, so a
             // newer document is not relabelled as an older one.
             EXPECT_EQ(w["version"], 2);
         }},
        {R"({"version":5})", [](const PlayDocument& d, const json& w) {
             EXPECT_TRUE(d.isFromNewerVersion());
             EXPECT_EQ(w["version"], 5);
         }},
        {R"({"orientation":"baselineLeft"})", [](const PlayDocument& d, const json& w) {
             // baselineLeft is read as baselineRight and written that way, so the original word
             // does not survive a save.
             EXPECT_EQ(d.orientation, CourtOrientation::baselineRight);
             EXPECT_EQ(w["orientation"], "baselineRight");
         }},
        {R"({"orientation":"baselineBottom"})",
         [](const PlayDocument& d, const json&) { EXPECT_EQ(d.orientation, CourtOrientation::baselineTop); }},
        {R"({"orientation":"sideways"})", [](const PlayDocument& d, const json& w) {
             EXPECT_FALSE(d.orientation);
             // An unset orientation leaves the key out instead of writing null.
             EXPECT_FALSE(w.contains("orientation"));
         }},
        {R"({"rules":"NBA","mode":"full"})", [](const PlayDocument& d, const json&) {
             // An unaccepted name falls back to fiba without disturbing its neighbour: mode from
             // the same object is still read.
             EXPECT_EQ(d.rules, CourtRules::fiba);
             EXPECT_EQ(d.mode, CourtMode::full);
         }},
        {R"({"rules":7,"tokenDisplay":"symbols"})", [](const PlayDocument& d, const json&) {
             // A value of the wrong type falls back just like an unknown name.
             EXPECT_EQ(d.rules, CourtRules::fiba);
             EXPECT_EQ(d.tokenDisplay, PlayTokenDisplay::symbols);
         }},
        {R"({"offenseColorHex":"#ff8800","defenseColorHex":"##abc#"})", [](const PlayDocument& d, const json&) {
             EXPECT_EQ(d.offenseColorHex, "#FF8800");
             // Each '#' is removed, the rest is put in upper case and one '#' goes in front, so
             // "##abc#" becomes "#ABC". Three digits are not expanded to six.
             EXPECT_EQ(d.defenseColorHex, "#ABC");
         }},
        {R"({"tokens":[{"side":"defense"}]})", [](const PlayDocument& d, const json&) {
             ASSERT_EQ(d.tokens.size(), 1u);
             EXPECT_EQ(d.tokens[0].side, PlaySide::defense);
             EXPECT_EQ(d.tokens[0].number, 1);
             // A missing id is replaced by a new UUID, so the token can still be referred to by
             // spots and actions.
             EXPECT_TRUE(isUuidString(d.tokens[0].id));
         }},
        // One bad element is left out; the rest of the list stays.
        {R"({"tokens":[{"id":"A","number":4},7,{"id":"C","number":"x","side":"sideways"}]})",
         [](const PlayDocument& d, const json&) {
             // The bare 7 is no object and is dropped. Token C stays, because its bad number and
             // side fall back to 1 and offense.
             ASSERT_EQ(d.tokens.size(), 2u);
             EXPECT_EQ(d.tokens[0], token("A", PlaySide::offense, 4));
             EXPECT_EQ(d.tokens[1], token("C", PlaySide::offense, 1));
         }},
        {R"({"props":[{"id":"p","kind":"cone","position":{"x":1,"y":2}},{"id":"q","kind":"table","position":{"x":1,"y":2}}]})",
         [](const PlayDocument& d, const json&) {
             // An unknown prop kind drops the whole prop, unlike an unknown token side or action
             // kind, which falls back to a default.
             ASSERT_EQ(d.props.size(), 1u);
             EXPECT_EQ(d.props[0].id, "p");
         }},
        {R"({"frames":[{"actions":[{"id":"a"},{"id":"b","kind":"teleport","path":{"points":[{"x":1,"y":1},{"x":2,"y":2}],"curved":true}}],
             "labels":[{"id":"l","text":"Go","position":{"x":0,"y":0},"scale":1},{"id":"bad"}],
             "freehand":[{"id":"s","points":[],"widthFeet":0.3}],"spots":{"A":{"x":1,"y":2},"B":{"x":"?"}}}, "nope"]})",
         [](const PlayDocument& d, const json&) {
             ASSERT_EQ(d.frames.size(), 1u);
             const PlayFrame& f = d.frames[0];
             EXPECT_TRUE(isUuidString(f.id));
             ASSERT_EQ(f.actions.size(), 2u);
             EXPECT_EQ(f.actions[0].kind, PlayActionKind::cut);
             // An action without a path gets two points at the origin, so its path still has a
             // first and a last point.
             EXPECT_EQ(f.actions[0].path, PlayPath::straight({0, 0}, {0, 0}));
             // The unknown kind becomes a cut, yet the action keeps the path it was given.
             EXPECT_EQ(f.actions[1].kind, PlayActionKind::cut);
             EXPECT_TRUE(f.actions[1].path.curved);
             // The label with nothing but an id is dropped, while a stroke with an empty point
             // list is kept.
             ASSERT_EQ(f.labels.size(), 1u);
             EXPECT_FALSE(f.labels[0].colorHex);
             ASSERT_EQ(f.freehand.size(), 1u);
             EXPECT_FALSE(f.freehand[0].isCleanLine);
             // Spot B has no usable coordinates and is dropped by itself; A stays.
             EXPECT_EQ(f.spots.size(), 1u);
         }},
    };
    for (const auto& c : cases) {
        // Adds the row's text to failure messages. An ASSERT inside a check returns from that
        // lambda only, so the following rows still run.
        SCOPED_TRACE(c.text);
        const PlayDocument d = read(c.text);
        c.check(d, json(d));
    }
}

TEST(PlayDocumentJson, ReadingTheSameTokenTwiceWithoutIdGivesTwoIds) {
    const PlayDocument d = read(R"({"tokens":[{"number":2},{"number":2}]})");
    ASSERT_EQ(d.tokens.size(), 2u);
    // Because ids are made during reading, two reads of the same text without ids do not compare
    // equal.
    EXPECT_NE(d.tokens[0].id, d.tokens[1].id);
}

TEST(PlayDocumentJson, WritingAndReadingGiveAnEqualDocument) {
    // Sets optional members on some tokens and leaves them empty on others, so the round trip
    // covers both present and absent keys.
    PlayDocument d = PlayDocument::starter(CourtRules::ncaa, CourtMode::full, 5, true, PlayTokenDisplay::positions);
    d.orientation = CourtOrientation::baselineTop;
    d.tokens[0].label = "Q";
    d.tokens[0].colorHex = "#010203";
    d.tokens[1].rosterName = "Lee";
    d.props.push_back({"p", PlayPropKind::ballRack, {2, -1}});
    d.defenseRosterTeamId = "D";
    PlayFrame& f = d.frames[0];
    f.title = "One";
    f.actions.push_back({"a", PlayActionKind::handoff, d.tokens[0].id, d.tokens[1].id,
                         {{{0, 1}, {2, 3}, {4, 1}}, true}, std::nullopt, "n", PlayActionTiming{0, 2}});
    f.labels.push_back({"l", "Look", {1, 1}, 2, "#FFFFFF"});
    f.shapes.push_back({"s", PlayShapeKind::zoneHighlight, {}, std::nullopt});
    f.freehand.push_back({"k", {{0, 0}}, "#000000", 0.5, true});
    // The copy is finished before push_back can reallocate the list. After this line f may dangle,
    // so it must not be used again.
    d.frames.push_back(f.duplicated());
    const json written = d;
    EXPECT_FALSE(written["tokens"][2].contains("label"));
    EXPECT_EQ(written["frames"][0]["actions"][0]["kind"], "handoff");
    EXPECT_EQ(written.get<PlayDocument>(), d);
    // Going through dump and parse also covers the text form of the numbers and strings, which the
    // comparison above skips.
    EXPECT_EQ(json::parse(written.dump()).get<PlayDocument>(), d);
}

TEST(PlayFrame, MirroringAndDuplicating) {
    // Positional values: id, title, spots, ball carrier and ball spot, followed by the empty
    // lists.
    PlayFrame f{"F", "T", {{"A", {3.5, 12}}}, "A", std::nullopt, {}, {}, {}, {}};
    f.actions.push_back({"a", PlayActionKind::screen, "A", "B", {{{1, 1}, {2, 2}}, true}, "#1", "n", PlayActionTiming{1, 1}});
    f.shapes.push_back({"s", PlayShapeKind::ellipse, {}, std::nullopt});
    f.labels.push_back({"l", "x", {1, 0}, 1, std::nullopt});
    f.freehand.push_back(PlayStroke::freehand({{0, 0}, {1, 0}, {2, 0.01}, {3, 0}}, std::nullopt));
    // The point at (2, 0.01) strays a hundredth of a foot from the line, so simplification drops
    // both inner points and keeps the two ends.
    EXPECT_EQ(f.freehand[0].points, (std::vector<CourtPoint>{{0, 0}, {3, 0}}));
    EXPECT_EQ(f.freehand[0].widthFeet, 0.35);

    const PlayFrame m = f.mirrored();
    // Mirroring negates x and leaves y alone: (3.5, 12) becomes (-3.5, 12).
    EXPECT_EQ(m.spots.at("A"), (CourtPoint{-3.5, 12}));
    EXPECT_FALSE(m.ballSpot);
    EXPECT_TRUE(m.shapes[0].points.empty());
    EXPECT_EQ(m.actions[0].path.points[1], (CourtPoint{-2, 2}));
    EXPECT_EQ(m.actions[0].kind, PlayActionKind::screen);
    EXPECT_EQ(m.actions[0].timing, f.actions[0].timing);
    // Mirroring twice must restore the frame, ids included, so mirrored() may not make new ids as
    // duplicated() does. Points at x = 0 cause no difference, since -0.0 equals 0.0.
    EXPECT_EQ(m.mirrored(), f);

    const PlayFrame a = f.duplicated(), b = f.duplicated();
    // Three ids each for frames, actions and labels. The set merges equal ones, so a size of 9
    // proves that both copies got new ids.
    std::set<std::string> ids = {f.id, a.id, b.id, f.actions[0].id, a.actions[0].id, b.actions[0].id,
                                 f.labels[0].id, a.labels[0].id, b.labels[0].id};
    EXPECT_EQ(ids.size(), 9u);
    // Spots, carrier and actor refer to tokens, which belong to the document and are not copied
    // with a frame, so their ids must stay the same.
    EXPECT_EQ(a.spots, f.spots);
    EXPECT_EQ(a.ballCarrierId, f.ballCarrierId);
    EXPECT_EQ(a.actions[0].actorId, "A");

    // The ball is where its carrier stands. A carrier without a spot gives no position, unless the
    // frame has a ball spot of its own.
    EXPECT_EQ(f.ballPosition(), (CourtPoint{3.5, 12}));
    f.ballCarrierId = "nobody";
    EXPECT_FALSE(f.ballPosition());
    f.ballSpot = CourtPoint{0, 5};
    EXPECT_EQ(f.ballPosition(), (CourtPoint{0, 5}));
    EXPECT_EQ(f.actionsBy("A").size(), 1u);
    // B is the target of the screen, and targets do not count as actors.
    EXPECT_TRUE(f.actionsBy("B").empty());
}

TEST(PlayActionKinds, NotationOfEachKind) {
    EXPECT_EQ(PlayActionKinds::notation(PlayActionKind::handoff),
              (PlayNotation{PlayLineStyle::solid, PlayTerminator::arrow, true}));
    EXPECT_EQ(PlayActionKinds::notation(PlayActionKind::screen).terminator, PlayTerminator::bar);
    EXPECT_EQ(PlayActionKinds::notation(PlayActionKind::shot),
              (PlayNotation{PlayLineStyle::dashed, PlayTerminator::crosshair, false}));
    EXPECT_TRUE(PlayActionKinds::passesBall(PlayActionKind::handoff));
    EXPECT_FALSE(PlayActionKinds::usesBall(PlayActionKind::screen));
    EXPECT_EQ(PlayActionKinds::title(PlayActionKind::handoff, "en"), "Hand-off");
    EXPECT_EQ(title(PlayShapeKind::zoneHighlight, "en"), "Zone");
    EXPECT_EQ(title(PlayPropKind::ballRack, "fr"), "Chariot à ballons");
}

TEST(PlayDocument, StarterPlacesFivePerSideAtMost) {
    const PlayDocument d = PlayDocument::starter(CourtRules::nba, CourtMode::half, 7, true, PlayTokenDisplay::numbers);
    // Asking for 7 per side gives 5 each. Offense comes first, so token 5 + i defends against
    // token i.
    ASSERT_EQ(d.tokens.size(), 10u);
    ASSERT_EQ(d.frames.size(), 1u);
    const PlayFrame& f = d.frames[0];
    EXPECT_EQ(f.ballCarrierId, d.tokens[0].id);
    EXPECT_EQ(f.spots.at(d.tokens[0].id), (CourtPoint{0, 30.5}));
    EXPECT_EQ(f.spots.at(d.tokens[3].id), (CourtPoint{23, 5}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.tokens[i].number, i + 1);
        EXPECT_EQ(d.tokens[5 + i].side, PlaySide::defense);
        const CourtPoint man = f.spots.at(d.tokens[i].id), defender = f.spots.at(d.tokens[5 + i].id);
        // Each defender stands 3 feet from his man and, by the next check, nearer to the basket
        // point (0, 5.25).
        EXPECT_NEAR(std::hypot(defender.x - man.x, defender.y - man.y), 3, 1e-9);
        EXPECT_LT(std::hypot(defender.x, defender.y - 5.25), std::hypot(man.x, man.y - 5.25));
    }
    // A negative count acts as zero; the document still has one frame, but no ball carrier.
    const PlayDocument none = PlayDocument::starter(CourtRules::fiba, CourtMode::full, -2, true, PlayTokenDisplay::numbers);
    EXPECT_TRUE(none.tokens.empty());
    EXPECT_FALSE(none.frames[0].ballCarrierId);
}

TEST(PlayDocument, NumberingAndRosterAssignment) {
    PlayDocument d;
    d.tokens = {token("a", PlaySide::offense, 1), token("b", PlaySide::offense, 2), token("c", PlaySide::offense, 4),
                token("x", PlaySide::defense, 2), token("y", PlaySide::offense, 2)};
    // Removes y again, so the offense numbers are 1, 2 and 4 for the numbering checks.
    d.tokens.pop_back();
    // The wanted 2 is taken and the lowest free number is 3. A free wish such as 7 is returned as
    // it is, and without a wish the lowest free number is used.
    EXPECT_EQ(d.nextNumber(PlaySide::offense, 2), 3);
    EXPECT_EQ(d.nextNumber(PlaySide::offense, 7), 7);
    EXPECT_EQ(d.nextNumber(PlaySide::offense), 3);
    // Numbers are counted per side: the defense holds just a 2, so its 3 is free.
    EXPECT_EQ(d.nextNumber(PlaySide::defense, 3), 3);

    d.tokens.push_back(token("y", PlaySide::offense, 2));
    const auto assigned = d.assigningRosterPlayer("P1", "Kim", std::nullopt, "y");
    ASSERT_TRUE(assigned);
    EXPECT_EQ(assigned->token("y")->number, 3); // its 2 is taken by b
    EXPECT_EQ(assigned->token("y")->rosterName, "Kim");
    // P1 already sits on y, and a roster player cannot be given to a second token. An unknown
    // token id also gives no result.
    EXPECT_FALSE(assigned->assigningRosterPlayer("P1", "Kim", std::nullopt, "a"));
    EXPECT_FALSE(d.assigningRosterPlayer("P2", "Lee", 5, "ghost"));
    EXPECT_EQ(d.assigningRosterPlayer("P2", "Lee", 9, "a")->token("a")->number, 9);
}

TEST(PlayDocument, CourtRectanglesFrameFramesAndColours) {
    struct Case {
        CourtRules rules;
        CourtMode mode;
        // The rectangle adds 4 feet around the court. NBA full court: 50 + 8 = 58 wide and 94 + 8
        // = 102 long. High school half court: 84 / 2 + 8 = 50 long.
        GeoRect rect;
    } cases[] = {
        {CourtRules::fiba, CourtMode::half, {-28.605, -4, 57.21, 53.93}},
        {CourtRules::nba, CourtMode::full, {-29, -4, 58, 102}},
        {CourtRules::highSchool, CourtMode::half, {-29, -4, 58, 50}},
        {CourtRules::youth, CourtMode::full, {-25, -4, 50, 82}},
    };
    for (const auto& c : cases) {
        PlayDocument d;
        d.rules = c.rules;
        d.mode = c.mode;
        const GeoRect r = d.courtRect();
        EXPECT_NEAR(r.x, c.rect.x, 1e-9);
        EXPECT_NEAR(r.width, c.rect.width, 1e-9);
        EXPECT_NEAR(r.height, c.rect.height, 1e-9);
    }
    PlayDocument d;
    d.setColorHex(PlaySide::offense, "2979ff");
    EXPECT_EQ(d.offenseColorHex, "#2979FF");
    EXPECT_EQ(PlayDocument::normalizedColor(""), "#");
    d.frames.resize(2);
    // Indices outside 0 to size - 1, negative ones included, give no frame instead of failing.
    EXPECT_FALSE(d.frame(-1));
    EXPECT_FALSE(d.frame(2));
    EXPECT_TRUE(d.frame(1));
    PlayToken t = token("t", PlaySide::defense, 1);
    // Without a colour of its own the token takes that of its side; once one is set, it wins.
    EXPECT_EQ(d.colorHexForToken(t), "#F0463C");
    t.colorHex = "";
    EXPECT_EQ(d.colorHexForToken(t), "");
}

// A label such as "Ace" beats the display mode. Otherwise numbers puts an X before a defender's
// number, symbols gives X or O, and positions gives a name like SG for 2 but falls back to the
// number for 7.
TEST(PlayRoster, TokenTexts) {
    struct Case {
        PlaySide side;
        int64_t number;
        std::optional<std::string> label;
        PlayTokenDisplay display;
        const char* text;
    } cases[] = {
        {PlaySide::defense, 3, std::nullopt, PlayTokenDisplay::numbers, "X3"},
        {PlaySide::offense, 3, std::nullopt, PlayTokenDisplay::numbers, "3"},
        {PlaySide::defense, 7, std::nullopt, PlayTokenDisplay::positions, "7"},
        {PlaySide::offense, 2, "", PlayTokenDisplay::positions, "SG"},
        {PlaySide::offense, 2, "Ace", PlayTokenDisplay::symbols, "Ace"},
        {PlaySide::defense, 2, std::nullopt, PlayTokenDisplay::symbols, "X"},
        {PlaySide::offense, 2, std::nullopt, PlayTokenDisplay::symbols, "O"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayRoster::displayText(c.side, c.number, c.label, c.display, "en"), c.text) << c.text;
    EXPECT_EQ(PlayRoster::positionLabel(6, "en"), "");
    PlayToken t = token("t", PlaySide::defense, 4);
    EXPECT_EQ(t.spokenDescription("en"), "Defender 4");
    t.rosterName = "Ana";
    // A roster name replaces the word for the side; the number is still spoken.
    EXPECT_EQ(t.spokenDescription("es"), "Ana, número 4");
    EXPECT_EQ(title(PlaySide::offense, "fr"), "Attaque");
}
