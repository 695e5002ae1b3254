/*
 * Builds three input sheets: one for a new playlist, one for a new custom item and one for editing
 * such an item. The item sheets share their form, frame and media wiring: a picked, dropped or
 * pasted file goes through the sheet's MediaImportPipeline, comes back as a path to one callback,
 * and is stored by the sheet and shown in the media section. Saving gathers the fields into a
 * record for the owner's callback, and the sheets do not close themselves. Each constructor must
 * build the form first, then store its pointers, then wire the pipeline and put the frame around
 * it.
 */
#include "screens/playlists/PlaylistSheets.h"

#include <algorithm>

#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "container/BundleVideoPath.h"
#include "screens/playlists/CustomItemMediaSection.h"
#include "screens/playlists/MediaImportPipeline.h"

#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ValueSlider.h"

namespace vantorel {

namespace {

// The key is a lookup key for localized(), not the text to show, so it has to match an entry of
// the translations.
QLabel* sheetSectionLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(localized(key), parent);
    label->setFont(scaledSystemFont(13, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().primaryText.name()));
    return label;
}

// Has no selector, so the same string fits both the one-line name field and the multi-line
// description field.
QString sheetFieldStyle() {
    const ThemeColors theme = ThemeColors::current();
    return QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 6px 10px;")
        .arg(theme.inputBackground.name(), theme.primaryText.name(), theme.primaryBorder.name());
}

// Replaces the button's whole style sheet, so a style set on the button elsewhere is lost at the
// next refresh. The rule is written for QPushButton and has no effect on another kind of widget.
void sheetChoiceStyle(QWidget* button, bool chosen) {
    const ThemeColors theme = ThemeColors::current();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 8px; text-align: left; }")
            .arg(chosen ? theme.accent.name() : theme.secondaryBorder.name(),
                 chosen ? QStringLiteral("white") : theme.primaryText.name()));
}

// A playlist type as a card: its icon and name over its own description; a click chooses it.
class PlaylistTypeCard final : public QFrame {
public:
    // Leaves the icon empty and the texts uncoloured: these come from setSelected(), which must be
    // called once before the card is shown. CreatePlaylistSheet does so through the refresh() in
    // its constructor.
    PlaylistTypeCard(PlaylistType type, std::function<void()> onClick, QWidget* parent)
        : QFrame(parent), type_(type), onClick_(std::move(onClick)) {
        // The style in setSelected() addresses the card by this name, which keeps the background
        // and border off the labels inside; renaming one without the other would remove both.
        setObjectName(QStringLiteral("playlistTypeCard"));
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        icon_ = new QLabel(this);
        name_ = new QLabel(QString::fromStdString(localizedName(type)), this);
        name_->setFont(scaledSystemFont(12, QFont::DemiBold));
        head->addWidget(icon_);
        head->addWidget(name_, 1);
        column->addLayout(head);
        description_ = new QLabel(QString::fromStdString(localizedDescription(type)), this);
        description_->setObjectName(QStringLiteral("playlistTypeDescription"));
        description_->setFont(scaledSystemFont(10));
        description_->setWordWrap(true);
        description_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        column->addWidget(description_);
        column->addStretch(1);
    }

    // Sets all colours for one state, so it can be called repeatedly and in any order. The border
    // keeps its 1.5 px in both states and just turns transparent, so selecting a card does not
    // shift its content.
    void setSelected(bool selected) {
        const ThemeColors theme = ThemeColors::current();
        const QColor text = selected ? QColor(Qt::white) : theme.primaryText;
        QColor faint = selected ? QColor(Qt::white) : theme.tertiaryText;
        if (selected) faint.setAlphaF(0.8);
        setStyleSheet(QStringLiteral("#playlistTypeCard { background: %1; border: 1.5px solid %2; border-radius: 8px; }")
                          .arg(selected ? theme.accent.name() : theme.secondaryBorder.name(),
                               selected ? theme.accent.name() : QStringLiteral("transparent")));
        // The icon's side follows the line height of the scaled font, so it grows and shrinks
        // together with the text beside it.
        const int side = QFontMetrics(scaledSystemFont(13)).height();
        icon_->setPixmap(Symbols::tintedIcon(QString::fromStdString(iconName(type_)), text).pixmap(side, side));
        name_->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
        // HexArgb keeps the alpha in the colour's name: white at 0.8 becomes #ccffffff. The plain
        // name() would drop it and draw the text fully white.
        description_->setStyleSheet(QStringLiteral("color: %1;").arg(faint.name(QColor::HexArgb)));
    }

protected:
    // Accepting the press makes the card the receiver of the matching release. QFrame would ignore
    // it, the press would go on to the parent, and the release handler below would not run.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // Acts like a button: the click counts on release, for the left button and with the pointer
    // still inside, so dragging off the card before letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }

private:
    PlaylistType type_;
    std::function<void()> onClick_;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* description_ = nullptr;
};

// Files and pictures dropped anywhere on an item sheet go to its media pipeline.
class MediaDropCatcher final : public QObject {
public:
    // Becomes a child of the sheet and lives as long as it does. The pipeline is held by reference
    // and must still exist whenever a drop can arrive; both item sheets own theirs as a child.
    MediaDropCatcher(QWidget& sheet, MediaImportPipeline& pipeline, MediaImportPipeline::OnResolved onResolved)
        : QObject(&sheet), pipeline_(pipeline), onResolved_(std::move(onResolved)) {
        sheet.setAcceptDrops(true);
        sheet.installEventFilter(this);
    }

protected:
    // Answers drag and drop events in the sheet's place and passes all others on. Returning true
    // ends the handling, so the sheet's own drag handlers do not see these events.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // One cast serves both kinds, because QDragEnterEvent derives from QDragMoveEvent. A
            // drag is welcome with a picture or at least one local file: a web link alone is
            // refused, a web link together with a local file is accepted.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QMimeData* data = drag->mimeData();
            const bool usable = data && (data->hasImage() || std::ranges::any_of(data->urls(), [](const QUrl& url) {
                                             return url.isLocalFile();
                                         }));
            if (usable) drag->acceptProposedAction();
            else drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The drop is accepted just when the pipeline reports that it took something, so the
            // source of the drag is not told of a success that did not happen. The resolved path
            // arrives separately, through onResolved_.
            if (drop->mimeData() && pipeline_.importDrop(*drop->mimeData(), onResolved_)) drop->acceptProposedAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MediaImportPipeline& pipeline_;
    MediaImportPipeline::OnResolved onResolved_;
};

// Ties an item sheet to its pipeline: drops anywhere on the sheet and the paste command while it
// holds no media reach the pipeline, and Save waits while a file resolves.
void wireMediaPipeline(QWidget& sheet, MediaImportPipeline& pipeline, MediaImportPipeline::OnResolved onResolved,
                       std::function<bool()> hasMedia) {
    // Not stored, since the sheet owns it as its parent. It gets its own copy of onResolved; the
    // shortcut below needs one too.
    new MediaDropCatcher(sheet, pipeline, onResolved);
    auto* paste = new QShortcut(QKeySequence::Paste, &sheet);
    // The shortcut works while the focus is on the sheet or anything inside it. A focused text
    // field claims the paste keys for itself first, so pasting text into the title or the notes
    // does not import media.
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(paste, &QShortcut::activated, &sheet, [&pipeline, onResolved, hasMedia = std::move(hasMedia)] {
        // Asked at the moment of pasting, not when wiring, so media added or removed in between is
        // taken into account. With media present the paste does nothing and the current file
        // stays.
        if (!hasMedia()) pipeline.pasteFromClipboard(onResolved);
    });
    QObject::connect(&pipeline, &MediaImportPipeline::changed, &sheet, [&sheet, &pipeline] {
        // Looked up on each change rather than captured, because the sheets call this function
        // before frameItemSheet() creates the dialog; at wiring time there is nothing to find.
        if (auto* dialog = sheet.findChild<StandardDialog*>())
            if (dialog->footer()) dialog->footer()->setConfirmDisabled(pipeline.isResolving());
    });
}

// The small upper-case heading of an item sheet's section.
QLabel* itemSheetHeading(const char* key, QWidget* parent) {
    auto* label = new QLabel(localized(key), parent);
    label->setFont(scaledSystemFont(11, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
    return label;
}

// The showing time of a slide: the heading with the value in whole seconds, then the slider from
// 1 s to 30 s between its end labels.
void addDurationSlider(QVBoxLayout& column, double seconds, QLabel* valueLabel, QWidget* form,
                       std::function<void(double)> onChange, QColor accent = HexColor::color("9c27b0")) {
    const ThemeColors theme = ThemeColors::current();
    auto* heading = new QHBoxLayout;
    heading->addWidget(itemSheetHeading("DURATION", form));
    heading->addStretch(1);
    valueLabel->setFont(scaledSystemFont(12, QFont::Medium));
    valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    heading->addWidget(valueLabel);
    column.addLayout(heading);
    auto* slider = new CustomDurationSlider(form);
    slider->setObjectName(QStringLiteral("slideDurationSlider"));
    // The range is set before the value, so the start value is judged against 1 to 30 and not
    // against whatever range the slider begins with.
    slider->setRange(1, 30);
    slider->setAccentColor(accent);
    slider->setValue(seconds);
    const auto endLabel = [&](const QString& text) {
        auto* label = new QLabel(text, form);
        label->setFont(scaledSystemFont(10));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
        return label;
    };
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(endLabel(QStringLiteral("1s")));
    durationRow->addWidget(slider, 1);
    durationRow->addWidget(endLabel(QStringLiteral("30s")));
    column.addLayout(durationRow);
    // Passes the exact value on but shows it cut to whole seconds: 7.9 is stored as 7.9 and reads
    // as 7. onChange is called without a test, so an empty function must not be passed in.
    const auto show = [valueLabel, onChange = std::move(onChange)](double value) {
        onChange(value);
        valueLabel->setText(localized("%llds", {static_cast<long long>(value)}));
    };
    QObject::connect(slider, &ValueSlider::valueChanged, valueLabel, show);
    // The signal is connected after setValue(), so the first text has to be set by hand. This also
    // calls onChange while the form is still being built, and the caller's stored duration becomes
    // what the slider holds.
    show(slider->value());
}

// The dialog frame of the item sheets: the form under a title, Cancel and the confirm button.
void frameItemSheet(QWidget& sheet, QWidget* form, const QString& title, int width, const QString& confirm,
                    std::function<void()> onCancel, std::function<void()> onConfirm) {
    StandardDialog::Options options;
    options.title = title;
    options.width = width;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = confirm;
    options.onClose = std::move(onCancel);
    options.onConfirm = std::move(onConfirm);
    // The sheet is the parent, which is what lets wireMediaPipeline() find the dialog with
    // findChild().
    auto* dialog = new StandardDialog(options, form, nullptr, &sheet);
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog);
}

// The content both item sheets share: the media section, TITLE, DURATION for slides, NOTES.
struct ItemForm {
    // Plain pointers without ownership: the form widget owns the other three, and it has no parent
    // itself until it is handed to the dialog frame.
    QWidget* widget = nullptr;
    CustomItemMediaSection* media = nullptr;
    QLineEdit* title = nullptr;
    QPlainTextEdit* notes = nullptr;
};

// Adds the parts from top to bottom and returns pointers to those the sheet reads later. The
// caller has to pass the widget on to frameItemSheet(). For a video there is no slider, so
// onDuration is not called and the sheet's duration keeps its start value.
ItemForm buildItemForm(PlaylistItemType itemType, MediaImportPipeline& pipeline,
                       CustomItemMediaSection::OnResolved onResolved, std::function<void()> onRemove, double duration,
                       std::function<void(double)> onDuration) {
    const ThemeColors theme = ThemeColors::current();
    const QString fieldStyle = QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 8px;")
                                   .arg(theme.primaryBackground.name(), theme.primaryText.name(), theme.secondaryBorder.name());
    ItemForm built;
    auto* form = built.widget = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // Appends a new box to the column at the moment it is called, so the order of the calls is the
    // order on screen.
    auto section = [&] {
        auto* box = new QVBoxLayout;
        box->setSpacing(8);
        column->addLayout(box);
        return box;
    };

    built.media = new CustomItemMediaSection(itemType, pipeline, std::move(onResolved), std::move(onRemove), form);
    column->addWidget(built.media);

    auto* titleBox = section();
    titleBox->addWidget(itemSheetHeading("TITLE", form));
    built.title = new QLineEdit(form);
    built.title->setObjectName(QStringLiteral("customItemTitleField"));
    built.title->setFont(scaledSystemFont(13));
    built.title->setStyleSheet(fieldStyle + QStringLiteral(" padding: 12px;"));
    built.title->setPlaceholderText(localized("Enter title..."));
    titleBox->addWidget(built.title);

    if (itemType == PlaylistItemType::slide)
        addDurationSlider(*section(), duration, new QLabel(form), form, std::move(onDuration));

    auto* notesBox = section();
    notesBox->addWidget(itemSheetHeading("NOTES", form));
    built.notes = new QPlainTextEdit(form);
    built.notes->setFont(scaledSystemFont(13));
    // 80 px for the text and twice the 8 px padding from the style below, 96 in all; a change of
    // the padding has to be repeated here.
    built.notes->setFixedHeight(80 + 16);
    built.notes->setStyleSheet(fieldStyle + QStringLiteral(" padding: 8px;"));
    notesBox->addWidget(built.notes);
    return built;
}

} // namespace

// Builds the fields first and the dialog around them last. The owner's cancel callback goes
// straight to the dialog, while Create goes through save().
CreatePlaylistSheet::CreatePlaylistSheet(Save onSave, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("createPlaylistSheet"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);

    column->addWidget(sheetSectionLabel("Playlist Name", form));
    name_ = new QLineEdit(form);
    name_->setObjectName(QStringLiteral("playlistNameField"));
    name_->setPlaceholderText(localized("Enter playlist name"));
    name_->setStyleSheet(sheetFieldStyle());
    column->addWidget(name_);
    column->addSpacing(12);

    column->addWidget(sheetSectionLabel("Playlist Type", form));
    auto* types = new QHBoxLayout;
    types->setSpacing(8);
    for (const PlaylistType type : {PlaylistType::reference, PlaylistType::standalone}) {
        auto* card = new PlaylistTypeCard(type, [this, type] { choose(type); }, form);
        // The cards and the chips are remembered with their values, so refresh() can mark the one
        // that equals type_ or purpose_. This makes the choice exclusive without a button group.
        typeCards_.emplace_back(type, card);
        types->addWidget(card, 1);
    }
    column->addLayout(types);
    column->addSpacing(12);

    column->addWidget(sheetSectionLabel("Purpose", form));
    auto* purposes = new QHBoxLayout;
    purposes->setSpacing(6);
    for (const PlaylistPurpose purpose : {PlaylistPurpose::teaching, PlaylistPurpose::development,
                                          PlaylistPurpose::scouting, PlaylistPurpose::situational}) {
        auto* chip = new QPushButton(QString::fromStdString(localizedName(purpose)), form);
        connect(chip, &QPushButton::clicked, this, [this, purpose] { choose(purpose); });
        purposeChips_.emplace_back(purpose, chip);
        purposes->addWidget(chip, 1);
    }
    column->addLayout(purposes);
    column->addSpacing(12);

    column->addWidget(sheetSectionLabel("Description (Optional)", form));
    description_ = new QPlainTextEdit(form);
    description_->setFixedHeight(68);
    description_->setStyleSheet(sheetFieldStyle());
    column->addWidget(description_);

    StandardDialog::Options options;
    options.title = localized("Create Playlist");
    options.width = 480;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Create");
    options.confirmDisabled = true;
    options.onClose = std::move(onCancel);
    options.onConfirm = [this] { save(); };
    dialog_ = new StandardDialog(options, form, nullptr, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog_);
    connect(name_, &QLineEdit::textChanged, this, &CreatePlaylistSheet::refresh);
    // Gives the cards their first icons and colours and marks the default choices. It reads the
    // dialog's footer, so it cannot run before dialog_ is set.
    refresh();
    // Focus given to the sheet as a whole goes to the name field.
    setFocusProxy(name_);
}

void CreatePlaylistSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Queued, so the focus is set after the show event has been dealt with, not in the middle of
    // it. The field may be gone by then, which the QPointer covers.
    QMetaObject::invokeMethod(name_, [field = QPointer<QLineEdit>(name_)] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

void CreatePlaylistSheet::choose(PlaylistPurpose purpose) {
    purpose_ = purpose;
    refresh();
}

void CreatePlaylistSheet::choose(PlaylistType type) {
    type_ = type;
    refresh();
}

// Brings the whole sheet in line with the name text, purpose_ and type_. It runs on every edit of
// the name and every choice, so the setters need only store their value and call it.
void CreatePlaylistSheet::refresh() {
    dialog_->footer()->setConfirmDisabled(PlaylistScreenRules::trimmed(name_->text().toStdString()).empty());
    for (auto& [purpose, chip] : purposeChips_) sheetChoiceStyle(chip, purpose == purpose_);
    // The card class is local to this file, so the list holds a more general pointer. The cast
    // relies on the constructor putting nothing but PlaylistTypeCard objects into the list.
    for (auto& [type, card] : typeCards_) static_cast<PlaylistTypeCard*>(card)->setSelected(type == type_);
}

// Repeats the name test of refresh() with the same trimming, so an empty name is not passed on
// even if save() is reached while the button is disabled. The owner gets the trimmed name, not the
// typed one.
void CreatePlaylistSheet::save() {
    const std::string name = PlaylistScreenRules::trimmed(name_->text().toStdString());
    if (name.empty()) return;
    if (onSave_) onSave_(name, purpose_, type_, PlaylistScreenRules::trimmedOrNone(description_->toPlainText().toStdString()));
}

NewCustomItemSheet::NewCustomItemSheet(PlaylistItemType itemType, std::function<void(const Result&)> onSave,
                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), itemType_(itemType), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("newCustomItemSheet"));
    // Lets the sheet itself take the focus by click or Tab. The paste shortcut needs the focus on
    // the sheet or inside it, and the text fields keep the paste keys for themselves.
    setFocusPolicy(Qt::StrongFocus);
    pipeline_ = new MediaImportPipeline({}, this);
    // One callback for all ways in: the media section, a drop and a paste. It uses media_ and
    // title_, so it must not run before these are set below.
    const auto resolved = [this](const std::string& path) { setMediaPath(path); };
    // Removing media is passed on as an empty path, which setMediaPath() reads as none. The last
    // function receives the slider's value as soon as a slide's form is built.
    const ItemForm form = buildItemForm(
        itemType, *pipeline_, resolved, [this] { setMediaPath({}); }, duration_,
        [this](double seconds) { duration_ = seconds; });
    media_ = form.media;
    title_ = form.title;
    notes_ = form.notes;
    wireMediaPipeline(*this, *pipeline_, resolved, [this] { return mediaPath_.has_value(); });
    frameItemSheet(*this, form.widget, localized("New %@", {typeLabel(itemType).toStdString()}), 560, localized("Save"),
                   std::move(onCancel), [this] { save(); });
}

// Any type other than video is labelled as a slide.
QString NewCustomItemSheet::typeLabel(PlaylistItemType itemType) {
    return localized(itemType == PlaylistItemType::video ? "Video" : "Slide");
}

// Keeps the shown media and mediaPath_ in step; an empty path clears both and leaves the title
// alone.
void NewCustomItemSheet::setMediaPath(const std::string& path) {
    media_->setMediaPath(path);
    if (path.empty()) {
        mediaPath_.reset();
        return;
    }
    mediaPath_ = path;
    // A picture written on the way has a generated name, no title.
    const bool written = std::filesystem::path(path).parent_path() == pipeline_->scratch();
    // Fills the title just when it is empty, so typed text stays, and a second file does not
    // replace the title taken from the first. A display name of "Power play.mp4" gives "Power
    // play".
    if (!written && title_->text().isEmpty())
        title_->setText(QString::fromStdString(std::filesystem::path(BundleVideoPath::displayName(path)).stem().string()));
}

// Does nothing while a file is still resolving, since its path would be missing from the result.
// The footer's button is disabled then too, but this test also covers a call that does not come
// from the button.
void NewCustomItemSheet::save() {
    if (pipeline_->isResolving()) return;
    Result result;
    result.itemType = itemType_;
    // Spaces and tabs go from both ends; line breaks cannot be typed in the field.
    std::string title = title_->text().toStdString();
    const auto first = title.find_first_not_of(" \t");
    // For a space, "Goal" and a tab, first is 1 and the last non-blank is 4, so substr(1, 4) gives
    // "Goal". With blanks alone, first is npos and must be caught before the subtraction.
    title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(" \t") - first + 1);
    // An empty title becomes "Untitled " followed by the type's label in the user's language, so
    // the result always has a title.
    result.title = title.empty() ? "Untitled " + typeLabel(itemType_).toStdString() : title;
    result.notes = notes_->toPlainText().toStdString();
    result.durationSeconds = duration_;
    result.mediaPath = mediaPath_ && !mediaPath_->empty() ? mediaPath_ : std::nullopt;
    if (onSave_) onSave_(result);
}

} // namespace vantorel

namespace vantorel {

// Works on its own copy of the item; the edits reach the owner through onSave alone, so a cancel
// leaves the record as it was.
CustomItemEditorSheet::CustomItemEditorSheet(PlaylistCustomItem item, std::function<void(const CustomItemEdit&)> onSave,
                                             std::function<void()> onCancel, CopyMedia copyMedia, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), onSave_(std::move(onSave)), copyMedia_(std::move(copyMedia)) {
    setObjectName(QStringLiteral("customItemEditorSheet"));
    const bool video = item_.itemType == PlaylistItemType::video;
    // Here an empty string stands for no media, unlike the optional of the new-item sheet;
    // pendingNewMediaPath_ tells a newly picked file from the one the item came with.
    mediaPath_ = item_.mediaPath.value_or("");
    duration_ = item_.durationSeconds;
    pipeline_ = new MediaImportPipeline({}, this);
    const auto resolved = [this](const std::string& path) { pickMedia(path); };
    const ItemForm form = buildItemForm(
        item_.itemType, *pipeline_, resolved, [this] { removeMedia(); }, duration_,
        [this](double seconds) { duration_ = seconds; });
    media_ = form.media;
    title_ = form.title;
    notes_ = form.notes;
    title_->setText(QString::fromStdString(item_.title));
    notes_->setPlainText(QString::fromStdString(item_.notes.value_or("")));
    wireMediaPipeline(*this, *pipeline_, resolved, [this] { return !mediaPath_.empty(); });
    // Shows the item's existing media directly, without pickMedia(), which would mark it as new
    // and have it treated as a fresh pick on saving.
    showMedia();
    frameItemSheet(*this, form.widget, localized(video ? "Edit Video" : "Edit Slide"), 560, localized("Save"),
                   std::move(onCancel), [this] { save(); });
}

// Records the file twice: as the current media to show, and as pending, so that save() knows it
// was picked in this session.
void CustomItemEditorSheet::pickMedia(const std::string& path) {
    pendingNewMediaPath_ = path;
    mediaPath_ = path;
    showMedia();
}

// Clears the pending path as well. If it stayed, save() would still pass a file to resolve() that
// the user has taken away again.
void CustomItemEditorSheet::removeMedia() {
    mediaPath_.clear();
    pendingNewMediaPath_.reset();
    showMedia();
}

void CustomItemEditorSheet::showMedia() { media_->setMediaPath(mediaPath_); }

QString CustomItemEditorSheet::errorText() const { return pipeline_->errorText().value_or(QString()); }

void CustomItemEditorSheet::save() {
    if (pipeline_->isResolving()) return;
    // Settles what happens to the media before anything is handed over, using the copy function
    // given by the owner. An empty result means the copy failed, and onSave_ is not called.
    const auto media = CustomItemMediaEdit::resolve(mediaPath_, pendingNewMediaPath_, copyMedia_);
    if (!media) {
        // Nothing is saved; every value stays for another try.
        pipeline_->setErrorText(localized("Couldn't copy that file into the project"));
        return;
    }
    // Removes the message of an earlier failed try, so it does not stay beside a save that went
    // through.
    pipeline_->setErrorText(std::nullopt);
    // Carries all the fields, changed or not. Title and notes go over exactly as they stand in
    // their fields.
    CustomItemEdit edit;
    edit.title = title_->text().toStdString();
    // An emptied notes field clears the notes.
    edit.notes = notes_->toPlainText().toStdString();
    edit.durationSeconds = duration_;
    edit.media = *media;
    if (onSave_) onSave_(edit);
}

} // namespace vantorel
