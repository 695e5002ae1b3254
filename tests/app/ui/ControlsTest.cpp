/*
 * Drives the small interface controls with synthetic input, or by direct calls, and checks what
 * they write back, draw or focus. The value controls work on a Binding, a getter and setter over a
 * local variable, and receive a fresh one through update(), so the tests compare the variable, the
 * shown state and the number of writes. Controls judged by their looks are rendered to an image
 * and measured by pixel. Focus tests show and activate their window before relying on focus. The
 * moc file is included at the end because a Q_OBJECT class is declared in this source file.
 */
#include <gtest/gtest.h>
#include <array>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "ui/Badges.h"
#include "ui/CleanButton.h"
#include "ui/ColorControls.h"
#include "ui/CustomCheckbox.h"
#include "ui/ElidedLabel.h"
#include "ui/EventCatchers.h"
#include "ui/HexColor.h"
#include "ui/SegmentedChoice.h"
#include "ui/ThemeColors.h"
#include "ui/SettingsRows.h"
#include "ui/TextEntry.h"

namespace vantorel {
namespace {

// A long caption must not hold its panel wider than the window gives it.
TEST(ElidedLabel, ShrinksBelowItsTextAndThenOffersTheWholeTextAsTooltip) {
    QWidget panel;
    auto* row = new QHBoxLayout(&panel);
    auto* label = new ElidedLabel(QStringLiteral("Linked to tag at 00:12:34 in the second half"), &panel);
    row->addWidget(label);
    // A layout does not let its panel go below the children's minimum, so the label has to report
    // a minimum far smaller than its full text.
    EXPECT_LT(panel.minimumSizeHint().width(), label->sizeHint().width() / 2);

    // The extra 40 pixels leave room for the layout's margins, so the label gets at least the
    // width its whole text needs.
    panel.resize(label->sizeHint().width() + 40, 30);
    panel.show();
    // repaint() paints at once instead of queueing, so the elision state and tooltip are read
    // after a paint at this width.
    label->repaint();
    EXPECT_FALSE(label->isElided());
    EXPECT_TRUE(label->toolTip().isEmpty());

    panel.resize(80, 30);
    // Lets pending layout work reach the label before the forced repaint, which must see the
    // narrow width.
    QCoreApplication::processEvents();
    label->repaint();
    EXPECT_TRUE(label->isElided());
    EXPECT_EQ(label->toolTip(), label->text());
}

TEST(ScreenAwareTextField, WritesIntoTheRecordOfItsLatestBinding) {
    QString first = "Alpha", second = "Beta";
    QWidget window;
    auto* field = new ScreenAwareTextField(&window);
    field->update(Binding<QString>::of(first));
    window.show();
    QTest::keyClicks(field, "!");
    EXPECT_EQ(first, QStringLiteral("Alpha!"));

    field->update(Binding<QString>::of(second)); // the field is reused for another record
    EXPECT_EQ(field->text(), QStringLiteral("Beta"));
    QTest::keyClicks(field, "?");
    EXPECT_EQ(second, QStringLiteral("Beta?"));
    // The earlier binding must be let go completely: a field still writing through it would have
    // changed the first record while the second was edited.
    EXPECT_EQ(first, QStringLiteral("Alpha!"));

    // The text is "Beta?" and the caret would be at 5 after typing. Setting a line edit's text
    // moves the caret to the end, so an update with equal text must leave the text alone or the
    // caret would jump while the user types.
    field->setCursorPosition(1);
    field->update(Binding<QString>::of(second)); // the same text: the caret stays
    EXPECT_EQ(field->cursorPosition(), 1);
}

TEST(ScreenAwareTextField, ReturnSubmitsAndKeepsFocusEscapeGivesItUp) {
    QString text;
    int submits = 0;
    QWidget window;
    auto* field = new ScreenAwareTextField(&window);
    auto* other = new QPushButton(&window);
    field->update(Binding<QString>::of(text), [&] { ++submits; });
    window.show();
    window.activateWindow();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    // Submitting leaves the field focused, so the window still counts as being edited; Escape is
    // the key that ends this.
    EXPECT_TRUE(isEditingText(&window));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus());
    other->setFocus();
    EXPECT_FALSE(isEditingText(&window));
    // A null window is a valid question and means that nothing is being edited.
    EXPECT_FALSE(isEditingText(nullptr));
}

TEST(ReturnSavingTextEditor, ReturnSavesShiftReturnBreaksTheLine) {
    QString text;
    int saves = 0;
    QWidget window;
    auto* editor = new ReturnSavingTextEditor(&window);
    editor->update(Binding<QString>::of(text), [&] { ++saves; });
    window.show();
    editor->setFocus();
    QTest::keyClicks(editor, "a");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    // The Return that saved was not also inserted as a line break. With Shift the roles swap: the
    // break goes into the text and the save count stays at 1.
    EXPECT_EQ(text, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(text, QStringLiteral("a\n"));
}

TEST(ReturnSavingTextEditor, AFocusTokenWaitsForTheWindowAndActsOnce) {
    QString text;
    QWidget window;
    auto* editor = new ReturnSavingTextEditor(&window);
    auto* other = new QPushButton(&window);
    // The last argument is a focus token. The window is not shown yet, so the request is held, and
    // wantsFocusOnMount() reports it until the editor can take the focus.
    editor->update(Binding<QString>::of(text), [] {}, 7);
    EXPECT_TRUE(editor->wantsFocusOnMount());
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), editor);
    other->setFocus();
    // Updates may repeat with unchanged arguments. Acting on token 7 a second time would pull the
    // focus away from the button the user has moved to.
    editor->update(Binding<QString>::of(text), [] {}, 7);
    EXPECT_EQ(window.focusWidget(), other) << "the same token asks nothing more";
}

TEST(SegmentedChoice, ThePickCallsTheCurrentCallbackWithoutARebuild) {
    std::vector<ChoiceSegment> segments{{1, ChoiceSegment::Face::word, "Linked"},
                                        {2, ChoiceSegment::Face::verbatim, "Free"}};
    QVariant oldPick, newPick;
    SegmentedChoice choice(std::nullopt, 1, segments, [&](const QVariant& v) { oldPick = v; });
    // The baseline is taken after construction. The segments passed next are equal, so the buttons
    // must be kept while the callback is still exchanged.
    const int builds = choice.rebuildCount();
    choice.update(std::nullopt, 1, segments, [&](const QVariant& v) { newPick = v; });
    EXPECT_EQ(choice.rebuildCount(), builds);
    // Group ids are positions, not values: id 1 is the second segment, whose value is 2.
    choice.group()->button(1)->click();
    EXPECT_EQ(newPick, QVariant(2));
    EXPECT_FALSE(oldPick.isValid());
    // A pick is only reported. The caller passed 1 as the selection and has not updated it, so the
    // first button must be checked again after the click.
    EXPECT_TRUE(choice.group()->button(0)->isChecked()) << "the shown selection stays the caller's";

    // The face takes part in equality, so two segments with the same value and text still differ
    // when they are drawn in different ways.
    EXPECT_NE((ChoiceSegment{1, ChoiceSegment::Face::word, "A"}), (ChoiceSegment{1, ChoiceSegment::Face::verbatim, "A"}));
}

// A symbol segment is drawn in the theme's text colour: the theme's line icons alone are dark and
// vanish on the dark theme (the compare layout's two symbols showed as empty boxes).
TEST(SegmentedChoice, SymbolSegmentsDrawInTheTextColour) {
    SegmentedChoice choice(QStringLiteral("Layout"), QStringLiteral("a"),
                           {{QStringLiteral("a"), ChoiceSegment::Face::symbol, QStringLiteral("rectangle.split.2x1")},
                            {QStringLiteral("b"), ChoiceSegment::Face::symbol, QStringLiteral("rectangle.split.1x2")}},
                           [](const QVariant&) {});
    const QColor text = ThemeColors::current().primaryText;
    for (QAbstractButton* button : choice.group()->buttons()) {
        const QImage image = button->icon().pixmap(24, 24).toImage();
        ASSERT_FALSE(image.isNull());
        int drawn = 0, inText = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint edge pixels are left out, since their colour is imprecise after blending.
                // The remaining ones may differ from the text colour by 2 per channel for
                // rounding.
                if (pixel.alpha() < 128) continue;
                ++drawn;
                inText += std::abs(pixel.red() - text.red()) <= 2 && std::abs(pixel.green() - text.green()) <= 2 &&
                          std::abs(pixel.blue() - text.blue()) <= 2;
            }
        // Without this check a fully transparent icon would pass the next one as 0 == 0.
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(inText, drawn);
    }
}

// The chosen segment is seen at a glance: its face differs clearly from the others'.
TEST(SegmentedChoice, TheChosenSegmentStandsOutFromTheOthers) {
    SegmentedChoice choice(std::nullopt, 2,
                           {{1, ChoiceSegment::Face::verbatim, "Auto"}, {2, ChoiceSegment::Face::verbatim, "Events"}},
                           [](const QVariant&) {});
    choice.resize(240, 30);
    choice.show();
    QCoreApplication::processEvents();
    // Averages each colour channel over the whole rendered button, so the comparison covers
    // background, border and text together.
    const auto meanOf = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                r += c.red(), g += c.green(), b += c.blue();
            }
        const double n = image.width() * image.height();
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    // Value 2 is the second segment, hence id 1. If it were not checked, the comparison below
    // would measure two unchosen faces.
    ASSERT_TRUE(choice.group()->button(1)->isChecked());
    const auto chosen = meanOf(choice.group()->button(1));
    const auto other = meanOf(choice.group()->button(0));
    // Sums the channel differences: means of (200, 200, 200) and (180, 180, 180) give 60, which is
    // still too close because the result must exceed 60.
    const double apart = std::abs(chosen[0] - other[0]) + std::abs(chosen[1] - other[1]) + std::abs(chosen[2] - other[2]);
    EXPECT_GT(apart, 60) << "the two faces look alike";
}

TEST(DropCatcher, AnswersSuccessOnlyWhenACallbackTakesTheDrop) {
    QWidget region;
    QUrl dropped;
    // Only the callback for a file URL is set. For content whose callback is empty, perform() must
    // answer false so that the drag source is not told the drop was taken.
    DropCatcher catcher(&region, {{}, [&](const QUrl& url) { dropped = url; }, {}});

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.mp4"), QUrl::fromLocalFile("/tmp/b.mp4")});
    EXPECT_TRUE(catcher.perform(files));
    EXPECT_EQ(dropped, QUrl::fromLocalFile("/tmp/a.mp4")) << "only the first file";

    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_FALSE(catcher.perform(picture)) << "no image callback: the drop is refused";

    QMimeData text;
    text.setText("nothing to take");
    EXPECT_FALSE(catcher.perform(text));
}

TEST(StarColors, TheImageCacheStaysBounded) {
    ASSERT_EQ(starColors().size(), 8u);
    EXPECT_STREQ(starColors()[2].hex, "ffd700");
    const QIcon first = starImage("ff5252");
    // Copies of one QIcon share a cache key, so equal keys show that the second request returned
    // the stored image and did not draw a new one.
    EXPECT_EQ(starImage("ff5252").cacheKey(), first.cacheKey());
    // Asks for 500 different colours, 000000 to 0001f3, so a cache that never evicted would keep
    // growing with each.
    for (int i = 0; i < 500; ++i) starImage(QString::asprintf("%06x", i));
    EXPECT_LE(starImageCacheSize(), kStarImageCacheLimit);
}

TEST(ColorSwatchPicker, RingsByDigitsAndStoresTheListedSpelling) {
    QString selection = "#6B7B8D";
    ColorSwatchPicker picker(Binding<QString>::of(selection));
    // The ring is found by comparing digits: the leading # and the upper case do not matter.
    // Changing only the last digit, as below, matches no swatch.
    EXPECT_EQ(picker.ringedIndex(), 9);
    selection = "6b7b8e";
    picker.update(Binding<QString>::of(selection));
    EXPECT_EQ(picker.ringedIndex(), std::nullopt);
    picker.swatch(5)->click();
    // A swatch stores its own listed spelling, without #, while the custom well stores the form
    // with #. Readers of the selection therefore meet both.
    EXPECT_EQ(selection, QStringLiteral("2979ff"));
    picker.customWell()->choose(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(selection, QStringLiteral("#123456"));
}

TEST(CompactColorWell, WritesOnlyAColourThatDiffers) {
    QColor bound = Qt::red;
    int writes = 0;
    CompactColorWell well({[&] { return bound; }, [&](QColor c) { ++writes; bound = c; }}, 22);
    // Red is what the getter already returns, so no write happens. This keeps a mere confirmation
    // of the colour from counting as an edit.
    well.choose(Qt::red);
    EXPECT_EQ(writes, 0);
    well.choose(Qt::blue);
    EXPECT_EQ(writes, 1);
    // The value changes behind the well's back, and update() must bring the shown colour in line
    // with it.
    bound = Qt::green;
    well.update({[&] { return bound; }, [&](QColor c) { ++writes; bound = c; }});
    EXPECT_EQ(well.shown(), QColor(Qt::green));
}

TEST(CustomCheckbox, TheWholeRowFlipsTheValue) {
    bool checked = false;
    CustomCheckbox box(Binding<bool>::of(checked), "Include notes");
    box.resize(box.sizeHint());
    // Clicks 3 pixels inside the right edge, out at the end of the row, to show that the whole
    // width reacts.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 3, box.height() / 2));
    EXPECT_TRUE(checked);
}

TEST(KitRules, LabelPaddingAndClampedBindings) {
    // The first two numbers are the horizontal and vertical padding, and a positive one covers
    // both of its sides: 4 replaces the separate 10 and 2. A zero or negative one falls back to
    // the separate values, so -3 and 0 give left 5, top 10, right 6, bottom 2.
    EXPECT_EQ((LabelPadding{0, 4, 10, 2, 0, 0}).margins(), QMargins(0, 4, 0, 4));
    EXPECT_EQ((LabelPadding{-3, 0, 10, 2, 5, 6}).margins(), QMargins(5, 10, 6, 2));

    double value = 20;
    auto clamped = clampedBinding(Binding<double>::of(value), -2, 12);
    EXPECT_DOUBLE_EQ(clamped.get(), 12);
    // Clamping applies to reading only: -9 is stored as given and read back as -2. Not a number
    // reads as the lower bound.
    clamped.set(-9);
    EXPECT_DOUBLE_EQ(value, -9);
    EXPECT_DOUBLE_EQ(clamped.get(), -2);
    value = std::nan("");
    EXPECT_DOUBLE_EQ(clamped.get(), -2);
}

TEST(ReportLine, HeadingsBulletsAndPlainLines) {
    using K = ReportLine::Kind;
    // Lines split at \n alone, so the \r stays in "end\r". Empty lines are dropped, and leading
    // spaces do not hide a heading. A marker needs its space, which makes "#Tight" plain text, and
    // only #, ## and - are markers: "### Deep" and "* star" stay as written.
    const auto lines = ReportLine::parse("# Title\n\nplain\n- **First** point\n  ## Sub\n#Tight\n### Deep\n* star\nend\r\nx\n");
    const std::vector<ReportLine> expected{{K::heading1, "Title"}, {K::text, "plain"},    {K::bullet, "**First** point"},
                                           {K::heading2, "Sub"},   {K::text, "#Tight"},   {K::text, "### Deep"},
                                           {K::text, "* star"},    {K::text, "end\r"},    {K::text, "x"}};
    EXPECT_EQ(lines, expected);
}


} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// A widget whose class name marks it as text entry though it is no Qt text class.
class NotesTextEditor final : public QWidget {
    Q_OBJECT
public:
    NotesTextEditor(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

TEST(HiddenFieldFocusRelease, ACoverTakesTheFocusFromAFieldItHides) {
    QWidget window;
    auto* field = new ScreenAwareTextField(&window);
    auto* button = new QPushButton(&window);
    auto* cover = new QWidget(&window);
    cover->hide();
    // The cover is its parent and so deletes it.
    new HiddenFieldFocusRelease(cover);
    window.show();
    window.activateWindow();
    // Keyboard focus is only real in an active window, so the test stops here if activation does
    // not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    cover->show();
    // Runs pending events, so a release that is queued rather than immediate is also done before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), nullptr);

    cover->hide();
    button->setFocus();
    cover->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), button) << "a button keeps its focus";

    // Q_OBJECT gives this class its own name in the meta-object; without it className() would say
    // QWidget and the widget could not be recognised by name.
    auto* notes = new NotesTextEditor(&window);
    notes->show();
    notes->setFocus();
    EXPECT_TRUE(isEditingText(&window));
}

// The label alone, dimmed while held: the pressed picture is the released one at 0.7.
TEST(CleanButton, TheLabelDimsWhileHeldAndComesBackOnRelease) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QWidget window;
    // Over black, opacity scales the red channel directly: a released value of 255 would fall to
    // about 178 at 0.7, which makes the dimming measurable.
    window.setStyleSheet(QStringLiteral("background: black;"));
    auto* button = new CleanButton(&window);
    button->setIcon(QIcon(red));
    button->setIconSize(QSize(16, 16));
    button->resize(button->sizeHint());
    int clicks = 0;
    QObject::connect(button, &QToolButton::clicked, [&] { ++clicks; });
    window.show();
    const auto centreRed = [&] { return button->grab().toImage().pixelColor(8, 8).red(); };
    const int released = centreRed();
    // Press and release are sent apart so that the held state can be examined. Together they must
    // still make exactly one click.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button->labelOpacity(), CleanButton::kPressedOpacity);
    EXPECT_NEAR(centreRed(), released * CleanButton::kPressedOpacity, 3);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button->labelOpacity(), 1.0);
    EXPECT_EQ(centreRed(), released);
    EXPECT_EQ(clicks, 1);
}

// A row's drag carries the accent capsule with its label, held at its centre.
TEST(ReorderDragPreview, TheDragShowsTheLabelCentredUnderThePointer) {
    QWidget source;
    // The drag is only prepared, never executed, so no drag loop starts. Being declared after its
    // parent, it is destroyed first and the parent does not try to delete it.
    QDrag drag(&source);
    showReorderDragPreview(drag, QStringLiteral("Drive"), &source);
    const QPixmap shown = drag.pixmap();
    ASSERT_FALSE(shown.isNull());
    // Only the sizes are compared, so the blue passed here need not be the accent colour that the
    // drag uses.
    EXPECT_EQ(shown.size(), reorderDragPreview(QStringLiteral("Drive"), Qt::blue).size());
    // The tolerance of 1 covers odd sizes, where integer division drops the half: a width of 81
    // gives 40.
    EXPECT_NEAR(drag.hotSpot().x(), shown.width() / 2, 1);
    EXPECT_NEAR(drag.hotSpot().y(), shown.height() / 2, 1);
    // Wider for a longer label: the text is not cut to a fixed width.
    QDrag longer(&source);
    showReorderDragPreview(longer, QStringLiteral("Transition Offense"), &source);
    EXPECT_GT(longer.pixmap().width(), shown.width());
}

} // namespace
} // namespace vantorel

#include "ControlsTest.moc"
