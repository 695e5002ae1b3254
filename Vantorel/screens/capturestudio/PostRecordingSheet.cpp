#include "screens/capturestudio/PostRecordingSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

PostRecordingSheet::PostRecordingSheet(PostRecording recording, Action openNow, Action saveOnly, QWidget* parent)
    : QDialog(parent), recording_(std::move(recording)), onOpenNow_(std::move(openNow)), onSaveOnly_(std::move(saveOnly)) {
    setObjectName(QStringLiteral("postRecordingSheet"));
    setWindowTitle(localized("Recording Complete"));
    setModal(true);
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#postRecordingSheet { background: %1; }").arg(theme.secondaryBackground.name()));
    setFixedWidth(340 + 56);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);
    const auto text = [&](const QString& s, double size, QFont::Weight weight, const QString& color) {
        auto* l = new QLabel(s, this);
        l->setFont(scaledSystemFont(size, weight));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
        column->addWidget(l);
        return l;
    };
    // The fixed green and orange darken on the light theme's ground, where they would not read.
    const QColor ground = theme.secondaryBackground;
    // The badge: the check on a faint green disc.
    const QColor green = ThemeColors::legibleOn(QColor(0x5a, 0xdc, 0x8c), ground, 3.0);
    auto* badge = new QLabel(this);
    badge->setObjectName(QStringLiteral("postRecordingBadge"));
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(90, 220, 140, 0.15); border-radius: 28px;"));
    badge->setPixmap(Symbols::tinted(QStringLiteral("checkmark.circle.fill"), 32, green, devicePixelRatioF()));
    // Centred in a row of their own: an aligned item in the column would keep the wrapped texts
    // below from taking the height they need.
    const auto centred = [&](QWidget* widget) {
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(widget);
        row->addStretch(1);
        column->addLayout(row);
    };
    centred(badge);
    text(localized("Recording Complete"), 16, QFont::DemiBold, theme.primaryText.name());
    if (!recording_.moments.empty()) {
        // A pill as wide as its text.
        auto* count = new QLabel(localizedCount(static_cast<long long>(recording_.moments.size()), "%lld moment captured",
                                                "%lld moments captured"),
                                 this);
        count->setFont(scaledSystemFont(12, QFont::Medium));
        count->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 4px 12px;")
                                 .arg(theme.secondaryText.name(), theme.surfaceBackground.name()));
        centred(count);
    }
    if (!recording_.videoIsInFolder)
        text(localized("The video couldn’t be saved in the recording’s folder, so it is in Videos ▸ Vantorel Recordings. The analysis opens with your moments; add the video to it with Add Videos."),
             11, QFont::Normal, ThemeColors::legibleOn(QColor(0xff, 0x95, 0x00), ground).name());
    text(localized("Open in Analysis?"), 13, QFont::Normal, theme.secondaryText.name());
    openNow_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("arrow.right.circle.fill"), Qt::white),
                               localized("Open Now"), this);
    openNow_->setFont(scaledSystemFont(13, QFont::DemiBold));
    openNow_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 10px; }"
                                           " QPushButton:disabled { background: #555; }")
                                .arg(theme.accent.name()));
    saveOnly_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("folder.fill"), theme.primaryText), localized("Save Only"),
                                this);
    saveOnly_->setFont(scaledSystemFont(13, QFont::Medium));
    saveOnly_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 10px; }")
                                 .arg(theme.surfaceBackground.name(), theme.primaryText.name(), theme.primaryBorder.name()));
    column->addWidget(openNow_);
    column->addWidget(saveOnly_);
    error_ = text(QString(), 11, QFont::Normal, QStringLiteral("#ff4444"));
    error_->hide();
    // An analysis is a folder here, which a Linux file manager opens as a folder: it opens again
    // from the application's File menu.
    auto* footer = new QLabel(localized("Vantorel Project (.vantorel)") + QStringLiteral("      ") +
                                  localized("A folder: open it anytime with File ▸ Open Recent or File ▸ Open Analysis…"),
                              this);
    footer->setObjectName(QStringLiteral("postRecordingFooter"));
    footer->setFont(scaledSystemFont(10));
    // Longer in French and Spanish than the sheet is wide: it wraps rather than being cut.
    footer->setWordWrap(true);
    footer->setAlignment(Qt::AlignCenter);
    footer->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    column->addWidget(footer);
    // As tall as its wrapped texts need: left to itself a window opens at most two thirds of the
    // screen high, which in French cuts the warning on a small screen.
    setMinimumHeight(heightForWidth(width()));
    connect(openNow_, &QPushButton::clicked, this, [this] { press(true); });
    connect(saveOnly_, &QPushButton::clicked, this, [this] { press(false); });
}

void PostRecordingSheet::press(bool openNow) {
    if (isSaving_) return;
    isSaving_ = true;
    openNow_->setEnabled(false);
    saveOnly_->setEnabled(false);
    QPointer<PostRecordingSheet> self(this);
    const Action& action = openNow ? onOpenNow_ : onSaveOnly_;
    action(recording_, [self, openNow](bool ok) {
        if (!self) return;
        self->isSaving_ = false;
        self->openNow_->setEnabled(true);
        self->saveOnly_->setEnabled(true);
        if (ok) return self->accept();
        if (!openNow) self->saveFailed_ = true;
        self->error_->setText(localized("Failed to create analysis bundle. The video was saved but could not be packaged for analysis."));
        self->error_->show();
    });
}

void PostRecordingSheet::reject() {
    if (isSaving_) return;
    if (saveFailed_) return QDialog::reject();
    press(false);
}

} // namespace vantorel
