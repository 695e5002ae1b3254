// Draws a sample panel of the kit in each palette offscreen; with VANTOREL_UI_SNAPSHOT_DIR set
// it also writes the pictures there to be looked at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "ui/Badges.h"
#include "ui/ColorControls.h"
#include "ui/CustomCheckbox.h"
#include "ui/CustomDatePicker.h"
#include "ui/HexColor.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/SegmentedChoice.h"
#include "ui/SettingsRows.h"
#include "ui/StandardDialog.h"
#include "ui/SystemAppearance.h"
#include "ui/TextEntry.h"
#include "ui/ThemeManager.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "ui/TooltipPresenter.h"

namespace vantorel {
namespace {

// The panel has no parent, so the caller owns it; theme and toasts must outlive it, as its widgets
// are built on them.
QWidget* samplePanel(ThemeManager& theme, ToastManager& toasts) {
    // These are static because the controls stay bound to them after this function returns. All
    // panels share them, so a change made through one would carry over to the next.
    static QString name = "Defence";
    static bool checked = true;
    static QString colour = "ff5252";
    static QVariant tab = 1;
    static QDateTime date(QDate(1980, 5, 12), QTime(0, 0));
    auto* panel = new QWidget();
    // Without this a child widget leaves its background unpainted, and the palette's Window colour
    // would not be sure to appear.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, theme.colors().primaryBackground);
    panel->setPalette(p);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 60, 16, 16);
    column->setSpacing(10);
    column->addWidget(new CustomTextField("Playlist name", Binding<QString>::of(name), &theme));
    column->addWidget(new CustomCheckbox(Binding<bool>::of(checked), "Include notes", &theme));
    column->addWidget(new ColorSwatchPicker(Binding<QString>::of(colour), 22, 8, true, &theme));
    // The tab values start at 1, so an empty string fills index 0 of the labels: value 1 reads
    // "Moments". Values must stay within 0 to 3.
    column->addWidget(new PillTabs({1, 2, 3}, Binding<QVariant>::of(tab),
                                   [](const QVariant& v) { return QStringList{"", "Moments", "Layers", "Players"}[v.toInt()]; },
                                   &theme));
    column->addWidget(new CustomDatePicker(Binding<QDateTime>::of(date), &theme));
    auto* badges = new QHBoxLayout();
    badges->addWidget(new MomentBadge("5adc8c", "Fast break", &theme));
    badges->addWidget(new MetadataBadge("star.fill", "Starred", {}, {}, true, &theme));
    badges->addStretch(1);
    column->addLayout(badges);
    column->addWidget(new TooltipTextBubble("Collapse sidebar", &theme), 0, Qt::AlignLeft);
    column->addWidget(new StandardDialog({"Rename playlist", 360, std::nullopt, "Cancel", QString("Save"), false, true,
                                          false, [] {}, {}, [] {}},
                                         new QLabel(""), &theme));
    // Takes up spare height at the foot, which together with the margins keeps the bottom right
    // corner bare for the test's colour check.
    column->addStretch(1);
    // The container goes in before the toast is displayed, and the test later finds the
    // notification among the panel's descendants.
    new ToastContainer(panel, toasts);
    toasts.display("Playlist exported", "checkmark.circle.fill", HexColor::color("5adc8c"), 60);
    return panel;
}

// Each palette gets its own settings, theme and toasts, so nothing but the static values above
// passes between rounds.
TEST(SamplePanel, DrawsInEachPalette) {
    const struct {
        const char* name;
        ThemeInputs inputs;
    } palettes[] = {{"dark", {"Dark", "silver", "2979ff", 0}},
                    {"silver", {"Light", "silver", "2979ff", 0}},
                    {"soft", {"Light", "soft", "2979ff", 0}},
                    {"bright", {"Light", "bright", "2979ff", 0}}};
    // Empty when the variable is not set, in which case no picture is written.
    const QString folder = qEnvironmentVariable("VANTOREL_UI_SNAPSHOT_DIR");
    for (const auto& palette : palettes) {
        SCOPED_TRACE(palette.name);
        MemoryThemeInputs settings(palette.inputs);
        FixedSystemAppearance system(false);
        ThemeManager theme(settings, system, {});
        ToastManager toasts;
        // Declared after the theme and the toasts, so it is destroyed before the objects its
        // widgets use.
        std::unique_ptr<QWidget> panel(samplePanel(theme, toasts));
        panel->resize(420, 640);
        panel->show();
        const auto* toast = panel->findChild<ToastNotification*>();
        ASSERT_NE(toast, nullptr);
        // Waits up to ten seconds for full opacity, so that the picture does not catch the toast
        // half faded. A toast without an opacity effect counts as not ready.
        ASSERT_TRUE(QTest::qWaitFor([toast] {
            const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect());
            return fade && fade->opacity() == 1.0;
        }, 10'000)) << "the toast has slid in";
        const QImage picture = panel->grab().toImage();
        // Three pixels in from the corner lies within the 16-pixel margin, so only the panel's
        // background can be there.
        EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() - 3).rgb(),
                  theme.colors().primaryBackground.rgb());
        // Gives names such as panel-dark.png; the folder must already exist, since saving an image
        // does not create it.
        if (!folder.isEmpty()) picture.save(QDir(folder).filePath(QString("panel-%1.png").arg(palette.name)));
    }
}

} // namespace
} // namespace vantorel
