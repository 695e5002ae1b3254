/*
 * Checks the rows a moment offers for notes and the merge of stored notes into the texts being
 * edited in those rows. The rows are built first, from the moment, its layers and its players.
 * Each merge then matches a note list against them, updates the shared text state in place and
 * returns the ids of the rows it rewrote. That state remembers what was last stored next to what
 * is on screen, which lets a merge tell an outside change from typing. The signature and the row
 * to expand are worked out separately.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "records/MomentNoteTargets.h"

using namespace vantorel;
using testing::ElementsAre;
using T = NoteAttachmentType;

namespace {

Note noteOf(std::string id, std::string content, std::vector<NoteAttachment> attachments,
            std::optional<std::string> player = std::nullopt) {
    Note note;
    note.id = std::move(id);
    note.momentId = "M";
    note.gameId = "G";
    note.content = std::move(content);
    note.attachedTo = std::move(attachments);
    note.playerId = std::move(player);
    // modifiedAt stays unset, so tests that read a modified date see this creation date of 100
    // unless they set one.
    note.createdAt = Date::fromReferenceSeconds(100);
    return note;
}

Moment momentWithLayers() {
    Moment moment;
    moment.id = "M";
    // L1 carries a value and L2 an empty string, because a row is named by the value only when
    // there is text in it.
    moment.layers = {Layer{"L1", "M", "Result", std::nullopt, std::string("Made"), {}},
                     Layer{"L2", "M", "Box out", std::nullopt, std::string(), {}}};
    return moment;
}

} // namespace

TEST(MomentNoteTargets, RowsAreTheMomentThenItsLayersThenItsPlayers) {
    Player lee{"P7", "Lee", 7, "PG", {}, {}, {}, {}};
    Player ana{"P0", "Ana", std::nullopt, "", {}, {}, {}, {}};
    const auto rows = MomentNoteTargets::targets(momentWithLayers(), {lee, ana}, "Moment");
    const std::vector<NoteTarget> expected = {
        {"M", T::moment, "Moment", std::nullopt, "2979ff"},
        {"L1", T::layer, "Made", "Result", "ffd24c"},       // a value: named by it, grouped by type
        {"L2", T::layer, "Box out", "Ungrouped", "ffd24c"}, // no value: named by its type
        {"P7", T::player, "#7 Lee", "PG", "5adc8c"},
        {"P0", T::player, "Ana", std::nullopt, "5adc8c"},   // no number, no position
    };
    EXPECT_EQ(rows, expected);
}

TEST(MomentNoteTargets, TrimmingDropsUnicodeWhiteSpaceAndLineEndsAtBothEndsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  Box out \n", "Box out"},
        {"\t\r\n", ""},
        {"\u00a0\u2003Help\u3000side\u2028", "Help\u3000side"},
        {"line one\nline two", "line one\nline two"},
        {"caf\u00e9 ", "caf\u00e9"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(MomentNoteTargets::trimmed(text), expected) << text;
}

TEST(MomentNoteTargets, EachTargetShowsTheFirstNoteOfTheListThatConcernsIt) {
    const auto targets = MomentNoteTargets::targets(momentWithLayers(), {}, "Moment");
    const std::vector<Note> notes = {
        noteOf("player", "about Lee", {}, "P7"),           // names a player: not the moment's
        noteOf("newer", "newer layer", {{T::layer, "L1"}}),
        noteOf("older", "older layer", {{T::layer, "L1"}}),
        noteOf("own", "the moment", {}),                  // no attachments, no player
        noteOf("case", "other case", {{T::layer, "l2"}}), // ids compare exactly
    };
    NoteTargetTexts texts;
    // The state starts empty, so each row counts as changed, including L2, which has no note and
    // gets an empty saved text. Ids come back in row order, not note order.
    EXPECT_THAT(MomentNoteTargets::applyNotes(targets, texts, notes), ElementsAre("M", "L1", "L2"));
    EXPECT_EQ(texts.noteTexts.at("M"), "the moment");
    // Two notes concern L1 and the list position decides, not a date: both notes carry the same
    // one.
    EXPECT_EQ(texts.noteIds.at("L1"), "newer");
    EXPECT_EQ(texts.savedTexts.at("L2"), "");
    EXPECT_FALSE(texts.hasNote("L2"));
    EXPECT_EQ(texts.modifiedDates.at("M"), Date::fromReferenceSeconds(100));
}

TEST(MomentNoteTargets, AMergeKeepsTypingInRowsWhoseStoredNoteDidNotChange) {
    const auto targets = MomentNoteTargets::targets(momentWithLayers(), {}, "Moment");
    NoteTargetTexts texts;
    // The first merge fills the saved state that later merges compare against. Without it the
    // typing below could not be told from a stored change.
    MomentNoteTargets::applyNotes(targets, texts, {noteOf("own", "first", {{T::moment, "M"}})});
    texts.noteTexts["M"] = "typing…";
    // L1 has no stored note yet, so this typing survives only until a note for the layer turns up.
    texts.noteTexts["L1"] = "typing too";

    // The same notes again: nothing is rewritten.
    EXPECT_TRUE(MomentNoteTargets::applyNotes(targets, texts, {noteOf("own", "first", {{T::moment, "M"}})}).empty());
    EXPECT_EQ(texts.noteTexts.at("M"), "typing…");

    // The moment's note changed elsewhere and a layer note appeared: both rows take the stored text.
    auto changed = noteOf("own", "edited elsewhere", {{T::moment, "M"}});
    changed.modifiedAt = Date::fromReferenceSeconds(200);
    // Here the typing in both rows is lost: a changed stored note wins over unsaved text.
    EXPECT_THAT(MomentNoteTargets::applyNotes(targets, texts, {changed, noteOf("L", "new", {{T::layer, "L1"}})}),
                ElementsAre("M", "L1"));
    EXPECT_EQ(texts.noteTexts.at("M"), "edited elsewhere");
    EXPECT_EQ(texts.modifiedDates.at("M"), Date::fromReferenceSeconds(200));
    EXPECT_EQ(texts.noteTexts.at("L1"), "new");

    // The same text under another note id counts as a replaced note.
    EXPECT_THAT(MomentNoteTargets::applyNotes(targets, texts, {noteOf("other", "edited elsewhere", {{T::moment, "M"}})}),
                ElementsAre("M", "L1"));
    EXPECT_EQ(texts.noteIds.at("M"), "other");
    EXPECT_FALSE(texts.hasNote("L1"));
    EXPECT_FALSE(texts.modifiedDates.contains("L1"));
}

TEST(MomentNoteTargets, SignatureAndExpandTarget) {
    auto a = noteOf("A", "x", {});
    auto b = a;
    b.modifiedAt = Date::fromReferenceSeconds(5); // dates alone are no change
    b.attachedTo = {{T::moment, "M"}};
    // Attachments do not count towards the signature either, so a note moved to another target
    // without a new text goes unnoticed by a comparison of signatures.
    EXPECT_EQ(MomentNoteTargets::signature(std::vector{a}), MomentNoteTargets::signature(std::vector{b}));
    b.content = "y";
    EXPECT_NE(MomentNoteTargets::signature(std::vector{a}), MomentNoteTargets::signature(std::vector{b}));
    EXPECT_TRUE(MomentNoteTargets::signature(std::nullopt).empty());

    const auto targets = MomentNoteTargets::targets(momentWithLayers(), {}, "Moment");
    EXPECT_EQ(MomentNoteTargets::expandTarget(targets, {"M", std::string("L2")}), "L2");
    // A requested id that matches no row falls back to the moment's row, and with no rows at all
    // there is nothing to expand.
    EXPECT_EQ(MomentNoteTargets::expandTarget(targets, {"M", std::string("nobody")}), "M");
    EXPECT_EQ(MomentNoteTargets::expandTarget(targets, {"M", std::nullopt}), "M");
    EXPECT_EQ(MomentNoteTargets::expandTarget({}, {"M", std::nullopt}), std::nullopt);
}
