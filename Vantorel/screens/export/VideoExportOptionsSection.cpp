/*
 * Builds the widgets a video export sheet is assembled from, on top of bindings to a settings
 * record its owner holds. A user's change is written through the binding first, then announced
 * with edited(), and the widgets redraw by reading the record back in refresh(). The options
 * section turns one settings binding into a binding per field and refreshes its rows after any
 * row's edit, since their details can depend on each other. The status section and the footer have
 * no binding: the owner pushes the run's state into them through show().
 */
#include "screens/export/VideoExportOptionsSection.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/CustomCheckbox.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

const QColor kStatusFailure(0xff, 0x52, 0x52);

// Makes a label with its colour in a style sheet and its font set apart from it, so a caller can
// replace the font later without touching the colour. HexArgb keeps the colour's alpha, which the
// plain name() would drop.
QLabel* optionsText(const QString& content, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

QPixmap optionsSymbol(const QString& name, int pixels, const QColor& color, const QWidget* widget) {
    return Symbols::tinted(name, pixels, color, widget->devicePixelRatioF());
}

// One quality button: white on the accent when selected, else outlined on the surface.
class QualityChoice final : public QAbstractButton {
public:
    // A checkable button flips its own checked state on a click, so a click on the selected choice
    // unchecks it until the picker's refresh() sets it again from the binding.
    QualityChoice(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        // Measured in the heavier weight even while the label is drawn in the normal one, so
        // selecting a choice doesn't change its width and rewrap the row. The extra 24 and 16
        // leave 12 at each side and 8 above and below.
        const QFontMetrics metrics(scaledSystemFont(11, QFont::DemiBold));
        return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 16};
    }
    // Never narrower than the label: the row wraps instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeColors theme = ThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the one-pixel outline, which is centred on the path, stays
        // inside the widget instead of being cut at its edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(frame, 6, 6);
        painter.fillPath(path, isChecked() ? theme.accent : theme.surfaceBackground);
        if (!isChecked()) {
            painter.setPen(QPen(theme.primaryBorder, 1));
            painter.drawPath(path);
        }
        painter.setFont(scaledSystemFont(11, isChecked() ? QFont::DemiBold : QFont::Normal));
        painter.setPen(isChecked() ? QColor(Qt::white) : theme.primaryText);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

QLabel* exportSectionTitle(const QString& text, QWidget* parent) {
    QFont font = scaledSystemFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    auto* label = optionsText(text, 10, QFont::DemiBold, ThemeColors::current().tertiaryText, parent);
    // Replaces the font optionsText() set with the same one plus letter spacing, which that helper
    // has no parameter for.
    label->setFont(font);
    return label;
}

// ---- ExportOptionRow ----

ExportOptionRow::ExportOptionRow(Binding<bool> isOn, QString icon, const char* titleKey, std::function<QString()> detail,
                                 QWidget* parent)
    : QWidget(parent), isOn_(isOn), icon_(std::move(icon)), detail_(std::move(detail)) {
    const ThemeColors theme = ThemeColors::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(14, 14);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    column->addWidget(optionsText(localized(titleKey), 13, QFont::Medium, theme.primaryText, this));
    detailLabel_ = optionsText(QString(), 11, QFont::Normal, theme.tertiaryText, this);
    detailLabel_->setWordWrap(true);
    column->addWidget(detailLabel_);
    row->addLayout(column, 1);
    // The switch writes the owner's record, then the rows redraw from it.
    Binding<bool> edits{isOn_.get, [this](bool on) {
                            isOn_.set(on);
                            emit edited();
                        }};
    toggle_ = new CustomToggle(edits, nullptr, this);
    toggle_->setAccessibleName(localized(titleKey));
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    refresh();
}

void ExportOptionRow::setIcon(const QString& icon) {
    icon_ = icon;
    symbol_->setPixmap(optionsSymbol(icon_, 12, ThemeColors::current().accent, this));
}

// Redraws the symbol in the current accent, asks for the detail again (an empty function gives an
// empty line) and hands the toggle a binding like the constructor's. That binding must emit
// edited() too, or flips after a refresh would write the record without telling the owner.
void ExportOptionRow::refresh() {
    setIcon(icon_);
    detailLabel_->setText(detail_ ? detail_() : QString());
    toggle_->update(Binding<bool>{isOn_.get, [this](bool on) {
                                      isOn_.set(on);
                                      emit edited();
                                  }});
}

bool ExportOptionRow::isOn() const { return isOn_.get(); }
QString ExportOptionRow::detailText() const { return detailLabel_->text(); }

// ---- ExportSoundRow ----

ExportSoundRow::ExportSoundRow(Binding<bool> isOn, std::function<bool()> keepsVoiceNotes, QWidget* parent)
    : ExportOptionRow(isOn, QStringLiteral("speaker.wave.2"), "Include audio",
                      [isOn, keepsVoiceNotes] { return detail(isOn.get(), keepsVoiceNotes && keepsVoiceNotes()); },
                      parent),
      sound_(isOn) {
    // The base constructor has already called refresh(), but a virtual call made there reaches the
    // base version, as this class's part doesn't exist yet. Calling it again here applies the
    // symbol that follows the switch. For the same reason the detail function captures isOn itself
    // rather than reading sound_.
    refresh();
}

void ExportSoundRow::refresh() {
    // The icon is chosen first because the base refresh() draws whichever icon was set last.
    setIcon(sound_.get() ? QStringLiteral("speaker.wave.2") : QStringLiteral("speaker.slash"));
    ExportOptionRow::refresh();
}

// While the sound is on, the voice-notes flag has no effect; it matters just for telling a video
// with voice notes alone from a silent one.
QString ExportSoundRow::detail(bool on, bool keepsVoiceNotes) {
    if (on) return localized("The video keeps each clip's audio.");
    return keepsVoiceNotes ? localized("Off: the video keeps only the voice notes.") : localized("Off: the video has no audio.");
}

// ---- ExportQualityPicker ----

ExportQualityPicker::ExportQualityPicker(Binding<VideoQuality> quality, QWidget* parent)
    : QWidget(parent), quality_(std::move(quality)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(exportSectionTitle(localized("VIDEO QUALITY"), this));
    // The choices wrap into a second row where a language's labels are too wide for one.
    auto* row = new FlowLayout(nullptr, 8);
    for (VideoQuality level : kAllVideoQualities) {
        auto* choice = new QualityChoice(label(level), this);
        // The new level is written, then refresh() rechecks the buttons, then the owner hears of
        // it. There is no button group, so refresh() is what unchecks the previous choice and
        // rechecks the current one when it is clicked again.
        connect(choice, &QAbstractButton::clicked, this, [this, level] {
            quality_.set(level);
            refresh();
            emit edited();
        });
        buttons_.emplace_back(level, choice);
        row->addWidget(choice);
    }
    column->addLayout(row);
    refresh();
}

// What is left of the English name after the cut is also the text looked up for translation, so
// changing the wording toString() returns changes the lookup key as well.
QString ExportQualityPicker::label(VideoQuality quality) {
    const QString english = QString::fromStdString(toString(quality)).remove(QStringLiteral("Quality")).trimmed();
    return QString::fromStdString(localizedText(english.toStdString()));
}

void ExportQualityPicker::refresh() {
    // setChecked() doesn't emit clicked, so redrawing can't write the binding again or loop back
    // here.
    for (auto& [level, choice] : buttons_) choice->setChecked(level == quality_.get());
}

// Answers from the buttons, not the binding, so it reflects the last refresh(). It is empty when
// no button stood for the bound value then.
std::optional<VideoQuality> ExportQualityPicker::selected() const {
    for (const auto& [level, choice] : buttons_)
        if (choice->isChecked()) return level;
    return std::nullopt;
}

// Gives null for a quality that has no button, so callers must check unless the value is in
// kAllVideoQualities.
QAbstractButton* ExportQualityPicker::button(VideoQuality quality) const {
    for (const auto& [level, choice] : buttons_)
        if (level == quality) return choice;
    return nullptr;
}

// ---- VideoExportOptionsSection ----

VideoExportOptionsSection::VideoExportOptionsSection(Binding<VideoExportSettings> settings, bool offersCustomItems,
                                                     bool offersSound, bool offersVoiceNotes, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* options = new QVBoxLayout();
    options->setSpacing(10);
    options->addWidget(exportSectionTitle(localized("VIDEO OPTIONS"), this));
    // Makes a switch binding for one field of the record. A write fetches the record at that
    // moment, changes the one field and stores the whole record back; a copy taken when the
    // section was built would undo what other switches changed since. The captures are by value
    // because the bindings outlive this constructor.
    const auto field = [settings](bool VideoExportSettings::*member) {
        return Binding<bool>{[settings, member] { return settings.get().*member; },
                             [settings, member](bool on) {
                                 VideoExportSettings changed = settings.get();
                                 changed.*member = on;
                                 settings.set(changed);
                             }};
    };
    const auto fixed = [](const char* key) { return [key] { return localized(key); }; };
    // Rows appear in the order they are added here. One that isn't offered is never built, so
    // positions in rows() shift: the sound row is at index 4 with custom items and at 3 without.
    rows_.push_back(new ExportOptionRow(field(&VideoExportSettings::mergeIntoSingle), QStringLiteral("film.stack"),
                                        "Merge into single video", fixed("Combine all clips into one continuous video file"),
                                        this));
    rows_.push_back(new ExportOptionRow(field(&VideoExportSettings::includeOverlays), QStringLiteral("text.below.photo"),
                                        "Include overlays", fixed("Burn timecode and clip info into video"), this));
    rows_.push_back(new ExportOptionRow(
        field(&VideoExportSettings::includeDrawings), QStringLiteral("pencil.tip.crop.circle"), "Include drawings",
        fixed("As they play in the app — the video holds for each pause and Player Move run. Drawings on other camera "
              "angles aren't in the exported picture."),
        this));
    if (offersCustomItems)
        rows_.push_back(new ExportOptionRow(field(&VideoExportSettings::includeCustomItems),
                                            QStringLiteral("photo.on.rectangle"), "Include slides & videos",
                                            fixed("Slides and added videos export in playlist order"), this));
    if (offersSound)
        rows_.push_back(new ExportSoundRow(field(&VideoExportSettings::includesSound), [settings, offersVoiceNotes] {
            // Both conditions count. If the sheet doesn't offer voice notes but the record still
            // has them on, this is false and the sound row, when off, says the video has no audio.
            return offersVoiceNotes && settings.get().includesVoiceNotes;
        }, this));
    if (offersVoiceNotes)
        rows_.push_back(new ExportOptionRow(field(&VideoExportSettings::includesVoiceNotes), QStringLiteral("waveform"),
                                            "Include voice notes",
                                            [settings] { return voiceNotesDetail(settings.get().includesVoiceNotes); },
                                            this));
    for (ExportOptionRow* row : rows_) {
        options->addWidget(row);
        // One switch can change another row's detail (voice notes and sound).
        connect(row, &ExportOptionRow::edited, this, [this] {
            // All rows redraw before the signal goes on, so an owner that reads them in its slot
            // finds the details up to date.
            refresh();
            emit edited();
        });
    }
    column->addLayout(options);
    // The quality is written the same way as the switches, by changing a fresh copy of the record.
    // Since refresh() uses quality_, nothing may call it before this assignment.
    quality_ = new ExportQualityPicker({[settings] { return settings.get().quality; },
                                        [settings](VideoQuality quality) {
                                            VideoExportSettings changed = settings.get();
                                            changed.quality = quality;
                                            settings.set(changed);
                                        }},
                                       this);
    // Passed on without a refresh(): the picker has already redrawn itself, and no row's detail
    // depends on the quality.
    connect(quality_, &ExportQualityPicker::edited, this, &VideoExportOptionsSection::edited);
    column->addWidget(quality_);
}

void VideoExportOptionsSection::refresh() {
    for (ExportOptionRow* row : rows_) row->refresh();
    quality_->refresh();
}

QString VideoExportOptionsSection::voiceNotesDetail(bool on) {
    if (!on) return localized("Off: clips play without their voice notes.");
    const QString choice = SettingsManager::shared().clipSoundUnderVoice();
    // A stored choice other than "quiet" or "lower" is shown as "Silent", an empty or unknown one
    // included. The title is translated by itself before it replaces %@ in the sentence.
    const char* title = choice == QStringLiteral("quiet") ? "Quiet (10%)"
                        : choice == QStringLiteral("lower") ? "Lower (30%)"
                                                            : "Silent";
    return localized("Clips play with their voice notes, pausing where you paused. Clip sound under the voice: %@.",
                     {localized(title).toStdString()});
}

// ---- ExportStatusSection ----

ExportStatusSection::ExportStatusSection(QWidget* parent) : QWidget(parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 0);
    column->setSpacing(8);
    progressBox_ = new QWidget(this);
    progressBox_->setAttribute(Qt::WA_StyledBackground);
    // The name lets the style rule match this box alone; a rule without a selector would also
    // reach the labels and the bar inside it.
    progressBox_->setObjectName(QStringLiteral("exportProgressBox"));
    progressBox_->setStyleSheet(QStringLiteral("#exportProgressBox { background: %1; border-radius: 8px; }")
                                    .arg(theme.surfaceBackground.name()));
    auto* box = new QVBoxLayout(progressBox_);
    box->setContentsMargins(12, 12, 12, 12);
    box->setSpacing(8);
    auto* line = new QHBoxLayout();
    phase_ = optionsText(QString(), 12, QFont::Normal, theme.primaryText, progressBox_);
    percent_ = optionsText(QString(), 12, QFont::Medium, theme.accent, progressBox_);
    line->addWidget(phase_, 1);
    line->addWidget(percent_);
    box->addLayout(line);
    bar_ = new QProgressBar(progressBox_);
    // A thousand steps let the bar move by tenths of a percent, finer than the whole number beside
    // it.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                       " QProgressBar::chunk { background: %2; border-radius: 3px; }")
                            .arg(theme.primaryBorder.name(), theme.accent.name()));
    box->addWidget(bar_);
    column->addWidget(progressBox_);

    errorBox_ = new QWidget(this);
    errorBox_->setAttribute(Qt::WA_StyledBackground);
    errorBox_->setObjectName(QStringLiteral("exportErrorBox"));
    QColor faint = kStatusFailure;
    faint.setAlphaF(0.1);
    // The tint is the failure colour at a tenth of its opacity, so it has to be written with
    // HexArgb; without the alpha the error text would vanish into a box of its own colour.
    errorBox_->setStyleSheet(QStringLiteral("#exportErrorBox { background: %1; border-radius: 8px; }").arg(faint.name(QColor::HexArgb)));
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->setContentsMargins(12, 12, 12, 12);
    errorRow->setSpacing(8);
    auto* warning = new QLabel(errorBox_);
    warning->setPixmap(optionsSymbol(QStringLiteral("exclamationmark.triangle.fill"), 12, kStatusFailure, this));
    errorRow->addWidget(warning, 0, Qt::AlignVCenter);
    error_ = optionsText(QString(), 12, QFont::Normal, kStatusFailure, errorBox_);
    error_->setWordWrap(true);
    errorRow->addWidget(error_, 1);
    column->addWidget(errorBox_);
    // Starts with both boxes and the section itself hidden, until the owner reports a run or an
    // error.
    show(false, {}, 0, std::nullopt);
}

// Sets the whole section from one state, so leaving out an error clears the last one. Progress and
// an error can show together. This overload hides QWidget::show(), so the plain call with no
// arguments doesn't compile on this type; setVisible() still works.
void ExportStatusSection::show(bool isExporting, const QString& phase, double progress, const std::optional<QString>& error) {
    progressBox_->setVisible(isExporting);
    phase_->setText(phase);
    percent_->setText(percentText(progress));
    // The finite test comes first because clamp() lets NaN through and rounding it gives no
    // defined number. NaN and both infinities show as 0, while a finite 1.2 shows as full. For
    // 0.4567 the bar stands at 457 and the text says 45%.
    const double shown = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    bar_->setValue(static_cast<int>(std::lround(shown * 1000)));
    errorBox_->setVisible(error.has_value());
    error_->setText(error.value_or(QString()));
    // With nothing to show the section hides itself, margins included, so the sheet's layout
    // closes the gap.
    setVisible(isExporting || error.has_value());
}

QString ExportStatusSection::percentText(double progress) {
    const double percent = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) * 100 : 0;
    // Truncating keeps 0.999 at 99% rather than announcing 100% early. The tiny addition makes up
    // for binary fractions: 0.29 × 100 comes out just under 29 and would otherwise read 28%.
    return QString::number(static_cast<int>(std::trunc(percent + 1e-9))) + QStringLiteral("%");
}

// isVisibleTo() asks whether the box would show if this section did, so the answer holds even when
// the sheet isn't on screen.
QString ExportStatusSection::shownError() const { return errorBox_->isVisibleTo(this) ? error_->text() : QString(); }
bool ExportStatusSection::showsProgress() const { return progressBox_->isVisibleTo(this); }

// ---- ExportSheetFooter ----

ExportSheetFooter::ExportSheetFooter(std::function<void()> onCancel, std::function<void()> onExport, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    cancel_ = new QPushButton(localized("Cancel"), this);
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setFont(scaledSystemFont(12, QFont::Medium));
    cancel_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                          " padding: 5px 14px; }")
                               .arg(theme.primaryText.name(), theme.surfaceBackground.name()));
    connect(cancel_, &QPushButton::clicked, this, [onCancel] {
        if (onCancel) onCancel();
    });
    row->addWidget(cancel_);
    row->addStretch(1);
    export_ = new QPushButton(this);
    export_->setCursor(Qt::PointingHandCursor);
    export_->setFont(scaledSystemFont(12, QFont::DemiBold));
    export_->setMinimumWidth(110);
    export_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                                          " padding: 5px 14px; } QPushButton:disabled { background: #8e8e93; }")
                               .arg(theme.accent.name()));
    connect(export_, &QPushButton::clicked, this, [onExport] {
        if (onExport) onExport();
    });
    row->addWidget(export_);
    spinner_ = new QTimer(this);
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, &ExportSheetFooter::turn);
    show(false, true);
}

// While a run lasts the button is disabled whatever canExport says, so a second click can't start
// another export. As in the status section, this overload hides QWidget::show().
void ExportSheetFooter::show(bool isExporting, bool canExport) {
    export_->setText(isExporting ? localized("Exporting…") : localized("Export"));
    export_->setEnabled(!isExporting && canExport);
    if (isExporting) {
        // start() on a running timer restarts its interval, so calls arriving faster than every 80
        // ms would keep putting the next tick off.
        if (!spinner_->isActive()) spinner_->start();
        // Draws a frame at once, so the export symbol is replaced without waiting for the first
        // tick.
        turn();
    } else {
        spinner_->stop();
        export_->setIcon(Symbols::tintedIcon(QStringLiteral("square.and.arrow.up"), Qt::white));
    }
}

bool ExportSheetFooter::spins() const { return spinner_->isActive(); }

void ExportSheetFooter::turn() {
    // A white arc at half the icon's size about its centre, a step further round each tick.
    const qreal ratio = export_->devicePixelRatioF();
    // The pixmap has device pixels, 28 by 28 at a ratio of 2, and setting the ratio on it lets the
    // drawing below keep to 14 by 14 units.
    QPixmap frame(QSize(14, 14) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
    // negated start therefore turns the arc clockwise, and the 270-degree sweep leaves a quarter
    // open, which makes the turning visible.
    painter.drawArc(QRectF(3.5, 3.5, 7, 7), -spinAngle_ * 16, 270 * 16);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    // Twelve steps of 30 degrees at 80 ms make a full turn in about a second. The angle isn't
    // reset when a run ends, so the next one carries on from there.
    spinAngle_ = (spinAngle_ + 30) % 360;
    export_->setIcon(QIcon(frame));
}

} // namespace vantorel
