/*
 * Builds the export sheet, a header over a stack of four pages (form, running, complete, failed),
 * and keeps it in step with its model. Control runs in a ring: a click calls the model, and the
 * model's `changed` signal calls refresh(), which copies the state into the widgets and picks the
 * page. The model holds the choices, and the widgets only mirror them. The pages have to be built
 * before the first refresh(), because it writes through the pointers the build methods fill in.
 * The sheet keeps a reference to the model, which must outlive it.
 */
#include "screens/export/ExportSheet.h"

#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engines/export/ExportManager.h"
#include "screens/export/ExportOptionControls.h"
#include "screens/export/ExportSheetModel.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kExportSheetWidth = 520;
const QColor kSuccess(0x5a, 0xdc, 0x8c);
const QColor kFailure(0xff, 0x52, 0x52);


QLabel* text(const QString& content, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setFont(scaledSystemFont(size, weight));
    // HexArgb keeps the colour's alpha, which a plain name() would drop. The transparent
    // background overrides the one that a parent's style sheet may pass down.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

QLabel* symbol(const QString& name, int pixels, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Reads the pixel ratio from the parent, so the parent can't be null here.
    label->setPixmap(Symbols::tinted(name, pixels, color, parent->devicePixelRatioF()));
    label->setFixedSize(pixels, pixels);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QPushButton* button(const QString& title, double size, const QColor& foreground, const QColor& background,
                    int radius, int padX, int padY, QWidget* parent, const QColor& border = QColor()) {
    auto* push = new QPushButton(title, parent);
    push->setCursor(Qt::PointingHandCursor);
    push->setFont(scaledSystemFont(size, QFont::DemiBold));
    // Each arg() fills the lowest place marker still open, so the order of the calls matters. The
    // vertical padding goes first, as the style sheet wants it, though the parameters name the
    // horizontal one first. An invalid border colour, the default, means no border.
    push->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: %3px; padding: %4px %5px;"
                                       " border: %6; } QPushButton:disabled { background: %7; }")
                            .arg(foreground.name(), background.name(QColor::HexArgb))
                            .arg(radius)
                            .arg(padY)
                            .arg(padX)
                            .arg(border.isValid() ? QStringLiteral("1px solid %1").arg(border.name()) : QStringLiteral("none"))
                            .arg([&] {
                                // A disabled button keeps its colour at half the alpha: 1.0
                                // becomes 0.5, and a fully transparent background stays as it is.
                                QColor half = background;
                                half.setAlphaF(half.alphaF() * 0.5);
                                return half.name(QColor::HexArgb);
                            }()));
    return push;
}

// Returns the box for the caller to place, and hands back through `content` the column under the
// title, where the caller adds the controls.
QWidget* section(const char* title, QWidget* parent, bool divider, QVBoxLayout*& content) {
    const ThemeColors theme = ThemeColors::current();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (divider) {
        auto* line = new QFrame(box);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.primaryBorder.name()));
        column->addWidget(line);
    }
    column->addWidget(text(localized(title).toUpper(), 12, QFont::DemiBold, theme.secondaryText, box));
    content = column;
    return box;
}

} // namespace

ExportSheet::ExportSheet(ExportSheetModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    const ThemeColors theme = ThemeColors::current();
    // The style rule below selects by this name, so the background stays on the sheet and isn't
    // passed to its children. A QWidget subclass needs WA_StyledBackground to paint such a
    // background at all.
    setObjectName(QStringLiteral("exportSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#exportSheet { background: %1; }").arg(theme.primaryBackground.name()));
    setFixedWidth(kExportSheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    body_ = new QStackedWidget(this);
    form_ = new QWidget(body_);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(0);
    // The form takes the spare height and scrolls inside it, which keeps the footer in view at the
    // bottom.
    formColumn->addWidget(buildForm(), 1);
    formColumn->addWidget(buildFooter());
    exporting_ = buildExporting();
    complete_ = buildOutcome(true);
    failed_ = buildOutcome(false);
    for (QWidget* page : {form_, exporting_, complete_, failed_}) body_->addWidget(page);
    column->addWidget(body_, 1);

    // Connected before the load, so that a change signalled while loading isn't missed. The direct
    // refresh() after it fills the widgets even if the load signals nothing.
    connect(&model_, &SessionObject::changed, this, &ExportSheet::refresh);
    model_.loadExportData();
    refresh();
}

QSize ExportSheet::sizeHint() const { return {kExportSheetWidth, model_.sheetHeight()}; }

QWidget* ExportSheet::buildHeader() {
    const ThemeColors theme = ThemeColors::current();
    auto* header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    // A rule without a selector reaches the children as well, so the labels and the close button
    // set backgrounds of their own.
    header->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBackground.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    row->addWidget(symbol(QStringLiteral("arrow.up.circle.fill"), 14, theme.accent, header));
    row->addWidget(text(localized("Export"), 14, QFont::DemiBold, theme.primaryText, header));
    row->addStretch(1);
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("exportCloseButton"));
    close->setFixedSize(22, 22);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(Symbols::tintedIcon(QStringLiteral("xmark"), theme.tertiaryText));
    close->setIconSize(QSize(11, 11));
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; }")
                             .arg(theme.surfaceBackground.name()));
    connect(close, &QPushButton::clicked, this, [this] { model_.close(); });
    row->addWidget(close);
    return header;
}

QWidget* ExportSheet::buildForm() {
    const ThemeColors theme = ThemeColors::current();
    auto* scroll = new QScrollArea(this);
    // The content follows the viewport's width, so it needs no horizontal bar and only scrolls up
    // and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector goes from the scroll area through its viewport to the content widget and
    // stops there, so controls deeper down don't get this background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                              .arg(theme.primaryBackground.name()));
    auto* inner = new QWidget(scroll);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    // Each section() call points this at a new column, so a section's controls have to be added
    // before the next call.
    QVBoxLayout* content = nullptr;
    column->addWidget(section("Format", inner, false, content));
    auto* cards = new QHBoxLayout();
    cards->setSpacing(8);
    for (VideoExportFormat format : kAllVideoExportFormats) {
        auto* card = new FormatOptionCard(format, inner);
        // The format is captured by value, as the loop variable is gone by the time of a click.
        // The card doesn't mark itself; refresh() does that from the model's options.
        connect(card, &QAbstractButton::clicked, this, [this, format] { model_.selectFormat(format); });
        formatCards_.push_back(card);
        cards->addWidget(card);
    }
    content->addLayout(cards);

    column->addWidget(section("Content", inner, false, content));
    auto* rows = new QVBoxLayout();
    rows->setSpacing(6);
    for (ExportContent choice : kAllExportContents) {
        auto* row = new ContentOptionRow(choice, inner);
        connect(row, &QAbstractButton::clicked, this, [this, choice] { model_.selectContent(choice); });
        contentRows_.push_back(row);
        rows->addWidget(row);
    }
    content->addLayout(rows);

    // Quality, merge and sound: movies only.
    videoSection_ = new QWidget(inner);
    // One parent for quality, merge and sound lets refresh() hide all three with a single call.
    auto* video = new QVBoxLayout(videoSection_);
    video->setContentsMargins(0, 0, 0, 0);
    video->setSpacing(12);
    QVBoxLayout* quality = nullptr;
    video->addWidget(section("Quality", videoSection_, true, quality));
    quality->setSpacing(8);
    auto* chips = new QHBoxLayout();
    chips->setSpacing(6);
    for (VideoQuality level : kAllVideoQualities) {
        auto* chip = new QualityButton(level, videoSection_);
        connect(chip, &QAbstractButton::clicked, this, [this, level] { model_.selectQuality(level); });
        qualityButtons_.push_back(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    quality->addLayout(chips);
    merge_ = new CompactToggle("Merge into single video", QStringLiteral("film.stack"), videoSection_);
    // The member pointer names the option to set, so one model method serves both switches. Only
    // flips by the user arrive here, because setOn() blocks the signal.
    connect(merge_, &QAbstractButton::toggled, this, [this](bool on) { model_.setOption(&ExportOptions::mergeClips, on); });
    video->addWidget(merge_);
    audio_ = new CompactToggle("Include audio", QStringLiteral("speaker.wave.2"), videoSection_);
    connect(audio_, &QAbstractButton::toggled, this, [this](bool on) { model_.setOption(&ExportOptions::includesSound, on); });
    video->addWidget(audio_);
    column->addWidget(videoSection_);

    column->addWidget(section("Save To", inner, true, content));
    destination_ = new QPushButton(inner);
    destination_->setObjectName(QStringLiteral("exportDestinationButton"));
    destination_->setCursor(Qt::PointingHandCursor);
    destination_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; }")
                                    .arg(theme.secondaryBackground.name()));
    // The label is a row of its own: the folder, the path, and a chevron held at the far edge.
    auto* label = new QHBoxLayout(destination_);
    label->setContentsMargins(12, 10, 12, 10);
    label->setSpacing(8);
    label->addWidget(symbol(QStringLiteral("folder"), 13, theme.secondaryText, destination_));
    destinationText_ = text(QString(), 13, QFont::Normal, theme.primaryText, destination_);
    destinationText_->setObjectName(QStringLiteral("exportDestinationText"));
    // Lets presses on the path through to the button underneath.
    destinationText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(destinationText_);
    label->addStretch(1);
    auto* chevron = symbol(QStringLiteral("chevron.right"), 10, theme.tertiaryText, destination_);
    chevron->setObjectName(QStringLiteral("exportDestinationChevron"));
    label->addWidget(chevron);
    destination_->setMinimumHeight(label->sizeHint().height());
    connect(destination_, &QPushButton::clicked, this, [this] { model_.chooseDestination(); });
    content->addWidget(destination_);

    // Overlays, timecodes and notes are playlist exports' choices: no job of this sheet reads them.
    column->addStretch(1);
    // Done last, because a scroll area wants the content's layout in place first; a layout added
    // later would leave the content unseen.
    scroll->setWidget(inner);
    return scroll;
}

QWidget* ExportSheet::buildFooter() {
    const ThemeColors theme = ThemeColors::current();
    auto* footer = new QWidget(this);
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBackground.name()));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(4);
    row->addWidget(symbol(QStringLiteral("info.circle"), 11, theme.tertiaryText, footer));
    summary_ = text(QString(), 10, QFont::Normal, theme.tertiaryText, footer);
    summary_->setObjectName(QStringLiteral("exportSummary"));
    // The summary takes the spare width and so pushes the two buttons to the right edge.
    row->addWidget(summary_, 1);
    auto* cancel = button(localized("Cancel"), 13, theme.primaryText, Qt::transparent, 8, 14, 8, footer, theme.secondaryBorder);
    connect(cancel, &QPushButton::clicked, this, [this] { model_.close(); });
    row->addWidget(cancel);
    row->addSpacing(4);
    exportButton_ = button(localized("Export"), 13, Qt::white, theme.accent, 8, 14, 8, footer);
    exportButton_->setObjectName(QStringLiteral("exportStartButton"));
    // refresh() enables this button only while the model's canExport() holds, so a click can't
    // start an export before that.
    connect(exportButton_, &QPushButton::clicked, this, [this] { model_.startExport(); });
    row->addWidget(exportButton_);
    return footer;
}

QWidget* ExportSheet::buildExporting() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addStretch(1);
    progressBar_ = new QProgressBar(page);
    // Counts in thousandths, so the bar can move by a tenth of a percent. At 320 wide, one pixel
    // is about three steps.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedWidth(320);
    progressBar_->setFixedHeight(6);
    progressBar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                               " QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                    .arg(theme.tertiaryBackground.name(), theme.accent.name()));
    column->addWidget(progressBar_, 0, Qt::AlignHCenter);
    phase_ = text(QString(), 13, QFont::Medium, theme.primaryText, page);
    percent_ = text(QString(), 11, QFont::Normal, theme.tertiaryText, page);
    column->addWidget(phase_, 0, Qt::AlignHCenter);
    column->addWidget(percent_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* cancel = button(localized("Cancel"), 12, theme.primaryText, theme.secondaryBackground, 12, 20, 7, page);
    cancel->setObjectName(QStringLiteral("exportCancelRunButton"));
    // Stops the run rather than closing the sheet, unlike the footer's button of the same name.
    // Which page shows next is up to the model's body().
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancelExport(); });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    return page;
}

// Called once per outcome. The flag picks the colour, symbol, title and buttons, and also which
// member receives the detail label.
QWidget* ExportSheet::buildOutcome(bool success) {
    const ThemeColors theme = ThemeColors::current();
    const QColor tone = success ? kSuccess : kFailure;
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addStretch(1);
    auto* badge = new QLabel(page);
    // A side of 64 with a corner radius of 32 makes a full circle, filled with the outcome's
    // colour at a low alpha.
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    QColor halo = tone;
    halo.setAlphaF(0.15);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 32px;").arg(halo.name(QColor::HexArgb)));
    badge->setPixmap(Symbols::tinted(success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                                     38, tone, devicePixelRatioF()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(text(localized(success ? "Export Complete" : "Export Failed"), 15, QFont::DemiBold, theme.primaryText, page),
                      0, Qt::AlignHCenter);
    column->addSpacing(4);
    // Stays empty until refresh() fills it from the model. With word wrap, a long message grows
    // downwards, as the sheet's width is fixed.
    auto* detail = text(QString(), 11, QFont::Normal, theme.tertiaryText, page);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setContentsMargins(20, 0, 20, 0);
    (success ? completionText_ : failureText_) = detail;
    column->addWidget(detail);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    if (success) {
        auto* reveal = button(localized("Show in Folder"), 12, theme.primaryText, theme.secondaryBackground, 6, 18, 9, page);
        reveal->setObjectName(QStringLiteral("exportRevealButton"));
        reveal->setIcon(Symbols::tintedIcon(QStringLiteral("folder"), theme.primaryText));
        connect(reveal, &QPushButton::clicked, this, [this] { model_.showInFinder(); });
        auto* done = button(localized("Done"), 12, Qt::white, theme.accent, 6, 18, 9, page);
        done->setObjectName(QStringLiteral("exportDoneButton"));
        connect(done, &QPushButton::clicked, this, [this] { model_.close(); });
        buttons->addWidget(reveal);
        buttons->addWidget(done);
    } else {
        auto* again = button(localized("Try Again"), 12, theme.primaryText, theme.secondaryBackground, 6, 18, 9, page);
        again->setObjectName(QStringLiteral("exportRetryButton"));
        // Hands over to the model and leaves this page up until body() names another one.
        connect(again, &QPushButton::clicked, this, [this] { model_.retry(); });
        auto* close = button(localized("Close"), 12, Qt::white, kFailure, 6, 18, 9, page);
        connect(close, &QPushButton::clicked, this, [this] { model_.close(); });
        buttons->addWidget(again);
        buttons->addWidget(close);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return page;
}

// Copies the whole state on each signal, hidden pages included, so it has to stay cheap enough to
// run at every progress step. Don't change the model from here: a `changed` sent from inside would
// call this method again.
void ExportSheet::refresh() {
    const ExportOptions& options = model_.exportOptions;
    const bool video = options.format == VideoExportFormat::video;
    for (FormatOptionCard* card : formatCards_) card->setSelected(card->format() == options.format);
    for (ContentOptionRow* row : contentRows_) {
        row->show(row->content() == options.content, model_.count(row->content()), model_.note(row->content()));
        // A row that isn't offered gets no clicks. Its paint code looks at the selection, count
        // and note, not at the enabled state.
        row->setEnabled(model_.isOffered(row->content()));
    }
    for (QualityButton* chip : qualityButtons_) chip->setSelected(chip->quality() == options.videoQuality);
    videoSection_->setVisible(video);
    // Hides the switch without touching the mergeClips option. It sits inside the video section,
    // so for other formats it is out of sight either way.
    merge_->setVisible(options.content != ExportContent::fullGame);
    // The comparison keeps the slide alive. After a click the switch already agrees with the
    // option, and calling setOn() anyway would stop the knob's animation and make it jump to its
    // end.
    if (merge_->isOn() != options.mergeClips) merge_->setOn(options.mergeClips);
    if (audio_->isOn() != options.includesSound) audio_->setOn(options.includesSound);
    audio_->setIcon(options.includesSound ? QStringLiteral("speaker.wave.2") : QStringLiteral("speaker.slash"));
    destinationText_->setText(model_.exportDestination.get());
    summary_->setText(model_.summaryText());
    exportButton_->setEnabled(model_.canExport());

    const ExportProgress& progress = model_.manager().progress();
    // The bar repaints with the percentage under it: left to itself, the bar skips repaints for
    // steps it judges too small to see, and so lags its label.
    const int permille = static_cast<int>(std::lround(std::clamp(progress.percentage, 0.0, 1.0) * 1000));
    // The fraction was held between 0 and 1 and rounded to thousandths: 0.4567 gives 457, and 1.2
    // gives 1000. Reports that land on the same step cause no repaint, so 0.45671 after 0.45674
    // changes nothing.
    if (progressBar_->value() != permille) {
        progressBar_->setValue(permille);
        progressBar_->update();
    }
    phase_->setText(QString::fromStdString(progress.currentPhase));
    // Truncated, but 0.29 × 100 (28.999…) is 29.
    percent_->setText(QStringLiteral("%1%").arg(static_cast<int>(progress.percentage * 100 + 1e-9)));
    // Both texts are set whichever page is up, and before the switch below, so an outcome page
    // already has its message when it appears.
    failureText_->setText(model_.failureText());
    completionText_->setText(model_.completionText());

    // The page follows from the model's state alone; no click handler in this class switches pages
    // itself. A new body state needs a case here, or the old page stays up.
    switch (model_.body()) {
    case ExportSheetModel::Body::exporting: body_->setCurrentWidget(exporting_); break;
    case ExportSheetModel::Body::complete: body_->setCurrentWidget(complete_); break;
    case ExportSheetModel::Body::failed: body_->setCurrentWidget(failed_); break;
    case ExportSheetModel::Body::form: body_->setCurrentWidget(form_); break;
    }
    // Follows the height the model gives for its current state. updateGeometry() tells a layout
    // around the sheet to ask sizeHint() again, which reads the same value.
    setFixedHeight(model_.sheetHeight());
    updateGeometry();
}

} // namespace vantorel
