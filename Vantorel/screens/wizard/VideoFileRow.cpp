/*
 * Builds one row of the video list from a video's record, the games to choose from and a set of
 * flags and callbacks. The constructor does all the layout: a top line with picture, name, length
 * and an optional remove button, then a second line of menus when one is asked for. Nothing here
 * refreshes a built row, so a changed name, assignment or theme colour shows once the row is made
 * anew. What the user picks travels out through copies of the callbacks held by the signal
 * connections.
 */
#include "screens/wizard/VideoFileRow.h"

#include <cstdio>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/wizard/WizardState.h"
#include "records/CameraAngle.h"
#include "records/TimeFormat.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

// Negative lengths count as zero and part seconds are cut, not rounded. 3,723,900 ms gives 3723
// whole seconds: 1 hour, then 3723 % 3600 = 123 s, which is 2 minutes, and 3723 % 60 = 3, so
// "01:02:03".
std::string VideoFileRow::durationText(int64_t durationMs) {
    const int64_t ms = std::max<int64_t>(0, durationMs);
    const int64_t seconds = ms / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(ms / 3'600'000),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

VideoFileRow::VideoFileRow(const VideoFile& video, const std::vector<WizardGame>& games, Wiring wiring, QWidget* parent)
    : QWidget(parent), videoId_(video.id) {
    const ThemeColors& c = ThemeManager::shared().colors();
    setObjectName("videoRow");
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // object name limits the border to the row itself, so the labels inside do not get one too.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#videoRow{background:" + WizardStyle::css(c.primaryBackground) + "; border:1px solid " +
                  WizardStyle::css(c.secondaryBorder) + "; border-radius:10px;}");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);

    thumbnail_ = new QLabel(this);
    thumbnail_->setFixedSize(64, 40);
    thumbnail_->setAlignment(Qt::AlignCenter);
    thumbnail_->setStyleSheet("background:" + WizardStyle::css(c.surfaceBackground) + "; border-radius:6px; border:1px solid " +
                              WizardStyle::css(c.secondaryBorder) + ";");
    if (!video.thumbnail.isNull()) {
        // Fills the frame, cropped to it.
        const QImage filled = video.thumbnail.scaled(64, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled picture covers the frame in both directions, so the surplus is cut evenly
        // from both sides. A 1920x1080 picture becomes 71x40, and the copy starts at x = (71 - 64)
        // / 2 = 3.
        thumbnail_->setPixmap(QPixmap::fromImage(filled.copy((filled.width() - 64) / 2, (filled.height() - 40) / 2, 64, 40)));
    } else {
        thumbnail_->setPixmap(Symbols::tinted(QStringLiteral("video.fill"), 14, c.tertiaryText, devicePixelRatioF()));
        thumbnail_->setProperty("placeholder", true);
    }
    row->addWidget(thumbnail_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = WizardStyle::heading(QString::fromStdString(video.name), 13, WizardStyle::css(c.primaryText), true, this);
    name->setWordWrap(false);
    // With its width hint ignored, a long file name cannot push the row wider than the list.
    // Wrapping, which heading() turns on, is off so that the name stays on one line.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    duration_ = WizardStyle::heading(QString::fromStdString(durationText(video.durationMs)), 11,
                                     WizardStyle::css(c.tertiaryText), false, this);
    texts->addWidget(duration_);
    row->addLayout(texts, 1);

    if (wiring.onRemove) {
        auto* remove = new QPushButton(this);
        remove->setIcon(QIcon(Symbols::tinted(QStringLiteral("xmark.circle.fill"), 18, c.tertiaryText, devicePixelRatioF())));
        remove->setIconSize(QSize(18, 18));
        remove->setAccessibleName("Remove video");
        remove->setToolTip(AppLanguage::string("Remove video"));
        remove->setFlat(true);
        remove->setStyleSheet("QPushButton{border:none; background:transparent;}");
        // The callback is copied into the connection because `wiring` is gone once the constructor
        // returns.
        connect(remove, &QPushButton::clicked, this, [done = wiring.onRemove] { done(); });
        row->addWidget(remove);
    }

    // With neither menu asked for, game_ and angle_ stay null, so callers of the menu accessors
    // must expect that.
    if (!wiring.showGameAssignment && !wiring.showAngleAssignment) return;
    auto* menus = new QHBoxLayout;
    menus->setSpacing(10);
    column->addLayout(menus);
    const auto menuStyle = [&c](const QColor& text) {
        return QString("QComboBox{background:%1; color:%2; border:1px solid %3; border-radius:6px; padding:7px 10px;}")
            .arg(WizardStyle::css(c.surfaceBackground), WizardStyle::css(text), WizardStyle::css(c.secondaryBorder));
    };
    if (wiring.showGameAssignment) {
        game_ = new QComboBox(this);
        game_->setAccessibleName("Game");
        game_->setStyleSheet(menuStyle(c.primaryText));
        game_->setIconSize(QSize(10, 10));
        game_->setPlaceholderText(AppLanguage::string("Select game"));
        for (const auto& g : games)
            game_->addItem(Symbols::tintedIcon(QStringLiteral("sportscourt.fill"), c.accent), QString::fromStdString(g.name));
        // An index outside the list, such as 2 with two games, becomes -1, which selects nothing
        // and shows the placeholder text.
        const bool known = wiring.gameAssignment >= 0 && wiring.gameAssignment < int(games.size());
        game_->setCurrentIndex(known ? wiring.gameAssignment : -1);
        // `activated` reports a choice by the user, not a change made in code, so setting the
        // index never calls back.
        connect(game_, &QComboBox::activated, this, [set = wiring.setGame](int index) { if (set) set(index); });
        menus->addWidget(game_, 1);
    }
    if (wiring.showAngleAssignment) {
        angle_ = new QComboBox(this);
        angle_->setAccessibleName("Camera Angle");
        angle_->setStyleSheet(menuStyle(wiring.angleAssignment.empty() ? c.tertiaryText : c.primaryText));
        angle_->setIconSize(QSize(10, 10));
        // The first entry carries an empty key, so picking it hands setAngle an empty string,
        // which stands for no angle chosen.
        angle_->addItem(AppLanguage::string("Select angle"), QString());
        for (const CameraAngle a : kAllCameraAngles)
            angle_->addItem(Symbols::tintedIcon(QStringLiteral("video.fill"), c.accent), QString::fromStdString(localizedName(a)),
                            QString::fromUtf8(slug(a).data(), int(slug(a).size())));
        // The stored name is read loosely and then matched to an entry by its slug. A name that
        // gives no angle selects entry 0, and so does a slug that is not in the menu, where
        // findData returns -1.
        const auto chosen = cameraAngleFromLooseName(wiring.angleAssignment);
        const int index = chosen ? angle_->findData(QString::fromUtf8(slug(*chosen).data(), int(slug(*chosen).size()))) : 0;
        angle_->setCurrentIndex(std::max(0, index));
        connect(angle_, &QComboBox::activated, this, [angle = angle_, set = wiring.setAngle](int i) {
            if (set) set(angle->itemData(i).toString().toStdString());
        });
        menus->addWidget(angle_, 1);
    }
}

} // namespace vantorel
