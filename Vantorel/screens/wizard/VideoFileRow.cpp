#include "screens/wizard/VideoFileRow.h"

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
#include "ui/ThemeManager.h"

namespace vantorel {

VideoFileRow::VideoFileRow(const VideoFile& video, const std::vector<WizardGame>& games, Wiring wiring, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& c = ThemeManager::shared().colors();
    setObjectName("videoRow");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("#videoRow{" + WizardStyle::card(c, 8) + "}");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);

    auto* thumb = new QLabel(this);
    thumb->setFixedSize(80, 45);
    thumb->setAlignment(Qt::AlignCenter);
    thumb->setStyleSheet("background:" + WizardStyle::css(c.primaryBackground) + "; border-radius:4px; border:none;");
    if (!video.thumbnail.isNull())
        thumb->setPixmap(QPixmap::fromImage(video.thumbnail.scaled(80, 45, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    row->addWidget(thumb);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = WizardStyle::heading(QString::fromStdString(video.name), 13, WizardStyle::css(c.primaryText), true, this);
    name->setWordWrap(false);
    texts->addWidget(name);
    texts->addWidget(WizardStyle::heading(QString::fromStdString(TimeFormat::clock(video.durationMs)), 12,
                                          WizardStyle::css(c.tertiaryText), false, this));
    row->addLayout(texts, 1);

    const QString menu = QString("QComboBox{background:%1; color:%2; border:1px solid %3; border-radius:6px; padding:4px 8px;}")
                             .arg(WizardStyle::css(c.primaryBackground), WizardStyle::css(c.primaryText),
                                  WizardStyle::css(c.secondaryBorder));
    if (wiring.showGameAssignment) {
        auto* game = new QComboBox(this);
        game->setAccessibleName("Game");
        game->setStyleSheet(menu);
        for (const auto& g : games) game->addItem(QString::fromStdString(g.name));
        if (wiring.gameAssignment >= 0 && wiring.gameAssignment < int(games.size()))
            game->setCurrentIndex(wiring.gameAssignment);
        else
            game->setCurrentIndex(-1);
        connect(game, &QComboBox::activated, this, [set = wiring.setGame](int index) { if (set) set(index); });
        row->addWidget(game);
    }
    if (wiring.showAngleAssignment) {
        auto* angle = new QComboBox(this);
        angle->setAccessibleName("Camera Angle");
        angle->setStyleSheet(menu);
        angle->addItem(AppLanguage::string("Select angle"), QString());
        for (const CameraAngle a : kAllCameraAngles)
            angle->addItem(QString::fromStdString(localizedName(a)), QString::fromUtf8(slug(a).data(), int(slug(a).size())));
        const auto chosen = cameraAngleFromLooseName(wiring.angleAssignment);
        const int index = chosen ? angle->findData(QString::fromUtf8(slug(*chosen).data(), int(slug(*chosen).size()))) : 0;
        angle->setCurrentIndex(std::max(0, index));
        connect(angle, &QComboBox::activated, this, [angle, set = wiring.setAngle](int i) {
            if (set) set(angle->itemData(i).toString().toStdString());
        });
        row->addWidget(angle);
    }
    auto* remove = new QPushButton("\u2715", this);
    remove->setAccessibleName("Remove video");
    remove->setToolTip(AppLanguage::string("Remove video"));
    remove->setFlat(true);
    remove->setStyleSheet("QPushButton{color:" + WizardStyle::css(c.tertiaryText) + "; border:none; background:transparent;}");
    connect(remove, &QPushButton::clicked, this, [done = wiring.onRemove] { if (done) done(); });
    row->addWidget(remove);
}

} // namespace vantorel
