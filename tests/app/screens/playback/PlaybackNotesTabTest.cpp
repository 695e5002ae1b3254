/*
 * Checks moment notes from typing to storage and the shortcut that asks for the note sheet. The
 * first test types into the details panel's editor and follows the note into the database, the
 * session's moments and the table's cache. The second presses the keys on the whole screen and
 * watches the shared notification center.
 */
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "PlaybackTestSupport.h"
#include "screens/notes/MomentNotesEditor.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/PlaybackView.h"
#include "services/NotificationCenter.h"
#include "ui/TextEntry.h"

namespace vantorel {
namespace {

using test::waitFor;

struct NotesTab : test::PlaybackGame {
    std::unique_ptr<PlaybackView> view;

    void SetUp() override {
        PlaybackGame::SetUp();
        QSettings().remove(PlaybackView::kLayoutKey);
    }
    void TearDown() override {
        // The view uses the fixture's state, so it goes before the base is torn down.
        view.reset();
        PlaybackGame::TearDown();
    }
    void makeView() {
        view = screen();
        view->resize(1400, 800);
        view->show();
    }
};

TEST_F(NotesTab, TheEditorSavesTheSelectedMomentsNoteAndTheScreenReadsItBack) {
    const Moment moment = addMoment("Drive", 1000, 2000);
    reload();
    // Taken from the session after the reload, and set before the panel is made, so the editor
    // starts with a row for it.
    selection.selectedMoment = session.allMoments->front();
    DetailsPanel panel(*controller);
    panel.resize(340, 700);
    panel.show();
    MomentNotesEditor* editor = panel.notesEditor();
    ASSERT_TRUE(editor && editor->row(moment.id));
    // The click on the header opens the row, so that its field can take the keys.
    QTest::mouseClick(editor->row(moment.id)->header, Qt::LeftButton);
    QTest::keyClicks(editor->row(moment.id)->field, QStringLiteral("Ball pressure"));
    QTest::mouseClick(editor->row(moment.id)->save, Qt::LeftButton);

    // Saved, the moments re-read and the moment's notes cached for the table.
    EXPECT_EQ(database->getMoment(moment.id)->notes, "Ball pressure");
    ASSERT_TRUE(held(moment.id));
    // held() gives the session's copy, so this shows that saving also read the moments again.
    EXPECT_EQ(held(moment.id)->notes, "Ball pressure");
    const auto& cache = table.momentNotesCache.get();
    ASSERT_TRUE(cache.contains(moment.id));
    ASSERT_EQ(cache.at(moment.id).size(), 1u);
    EXPECT_EQ(cache.at(moment.id)[0].content, "Ball pressure");
    EXPECT_TRUE(editor->row(moment.id)->noteMark->isVisibleTo(editor->row(moment.id)->header));

    // Another moment selected: its own rows; the first moment's row comes back with its note.
    const Moment other = addMoment("Closeout", 3000, 4000);
    reload();
    selection.selectedMoment = *held(other.id);
    EXPECT_TRUE(editor->row(other.id));
    selection.selectedMoment = *held(moment.id);
    // The text comes back after the selection moved away and returned, so it was not tied to the
    // first row shown.
    EXPECT_EQ(editor->model().noteText(moment.id), "Ball pressure");
}

TEST_F(NotesTab, CtrlAltNAsksTheWindowsNoteSheetForTheSelectedMoment) {
    const Moment moment = addMoment("Drive", 1000, 2000);
    makeView();
    // The screen selects the moment by itself; without a selection the shortcut would have nothing
    // to ask for.
    ASSERT_TRUE(waitFor([&] { return view->controller().selection().selectedMoment.get().has_value(); }));
    view->setFocus();

    std::vector<QVariantMap> posts;
    auto watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                  [&](const QString& name, const QVariantMap& info) {
                                      if (name == QStringLiteral("EditMomentNote")) posts.push_back(info);
                                  });
    QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    // The center is shared and outlives this test, while the lambda refers to the local posts, so
    // the connection must end here.
    QObject::disconnect(watch);
    // Exactly one post, so a key press handled twice would fail.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].value(QStringLiteral("momentId")).toString().toStdString(), moment.id);
    EXPECT_EQ(posts[0].value(QStringLiteral("gameId")).toString().toStdString(), gameId);
}

} // namespace
} // namespace vantorel
