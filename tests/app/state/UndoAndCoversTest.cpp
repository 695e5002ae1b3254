/*
 * Exercises an undo history alone and then under covers that share it. The recorded steps are
 * callbacks over local variables, so a step that ran is seen as a changed value. ScreenCovers is
 * built on the stack it affects: while a cover is up the stack reports no undo and no title, and
 * the recorded steps reappear once the last cover is lowered.
 */
#include <gmock/gmock.h>

#include "state/ScreenCovers.h"
#include "services/WindowUndoStack.h"
#include "StateTestSupport.h"

namespace vantorel {
namespace {

using test::SignalCount;

TEST(WindowUndoStack, UndoAndRedoAlternateUnderTheTitleOfAnEditAlreadyMade) {
    WindowUndoStack stack;
    int value = 1; // the edit 0 -> 1 is already made
    stack.registerUndo("Rename", [&] { value = 0; }, [&] { value = 1; });
    EXPECT_EQ(value, 1); // recording does not redo
    EXPECT_TRUE(stack.canUndo());
    EXPECT_EQ(stack.undoTitle(), QString("Rename"));

    stack.undo();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_TRUE(stack.canRedo());
    EXPECT_EQ(stack.redoTitle(), QString("Rename"));
    stack.redo();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(stack.undoTitle(), QString("Rename"));
    stack.undo();
    stack.redo();
    EXPECT_EQ(value, 1);
}

TEST(WindowUndoStack, AFailedStepLeavesNothingInItsPlaceAndAnEmptyTitleIsNone) {
    WindowUndoStack stack;
    // A step's callbacks report whether they worked. The undo callback returns false here, so the
    // step leaves the undo side without being offered as a redo.
    stack.registerStep("Move", [] { return false; }, [] { return true; });
    stack.undo();
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());

    stack.registerStep("", [] { return true; }, [] { return true; });
    EXPECT_TRUE(stack.canUndo());
    // The step can be undone although it has no name: an empty title is reported as nullopt, not
    // as an empty string.
    EXPECT_EQ(stack.undoTitle(), std::nullopt);

    // Counting starts after the registrations, so only what refresh() and clear() emit is
    // measured. Neither refresh changes the state and both stay silent; clear() signals once.
    SignalCount changes(&stack, &WindowUndoStack::changed);
    stack.refresh();
    stack.refresh();
    EXPECT_EQ(changes.count, 0);
    stack.clear();
    EXPECT_FALSE(stack.canUndo());
    EXPECT_EQ(changes.count, 1);
}

TEST(ScreenCovers, ACoverHidesTheHistoryUntilTheLastOneIsLoweredAndTakesThePresentingCommand) {
    WindowUndoStack stack;
    int value = 1;
    stack.registerUndo("Trim", [&] { value = 0; }, [&] { value = 1; });
    ScreenCovers covers(stack);
    int toggles = 0, beeps = 0;
    const QUuid compare = QUuid::createUuid(), voice = QUuid::createUuid();

    EXPECT_FALSE(covers.presentTopmost([&] { ++beeps; }));
    covers.raise(compare, {[&] { ++toggles; }});
    covers.raise(voice, {});
    EXPECT_FALSE(stack.canUndo());
    EXPECT_EQ(stack.undoTitle(), std::nullopt);
    stack.undo(); // the menu's Undo does nothing while covered
    EXPECT_EQ(value, 1);

    EXPECT_TRUE(covers.presentTopmost([&] { ++beeps; })); // the voice take has no toggle
    EXPECT_EQ(beeps, 1);
    covers.raise(compare, {[&] { ++toggles; }}); // raised again: on top, not repeated
    EXPECT_EQ(covers.up().size(), 2u);
    // The order is now voice, then compare, so compare's toggle runs. Had the second raise left
    // compare below voice, this call would have beeped again.
    EXPECT_TRUE(covers.presentTopmost([&] { ++beeps; }));
    EXPECT_EQ(toggles, 1);

    covers.lower(voice);
    covers.lower(QUuid::createUuid()); // not raised: nothing changes
    EXPECT_EQ(covers.up().size(), 1u);
    EXPECT_FALSE(stack.canUndo());
    {
        // The view's cover lasts as long as the object. If it stayed up after this block, lowering
        // compare below would not bring the history back.
        RaisedCover view(&covers, {});
        EXPECT_EQ(covers.up().size(), 2u);
    }
    covers.lower(compare);
    EXPECT_TRUE(stack.canUndo());
    EXPECT_EQ(stack.undoTitle(), QString("Trim"));

    RaisedCover outside(nullptr, {}); // a view outside a project window raises nothing
}

} // namespace
} // namespace vantorel
