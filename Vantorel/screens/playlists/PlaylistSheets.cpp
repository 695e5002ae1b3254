#include "screens/playlists/PlaylistSheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/ThemeColors.h"
#include "ui/ValueSlider.h"

namespace vantorel {

namespace {

QLabel* sheetSectionLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(localized(key), parent);
    label->setFont(scaledSystemFont(13, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().primaryText.name()));
    return label;
}

QString sheetFieldStyle() {
    const ThemeColors theme = ThemeColors::current();
    return QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 6px 10px;")
        .arg(theme.inputBackground.name(), theme.primaryText.name(), theme.primaryBorder.name());
}

void sheetChoiceStyle(QWidget* button, bool chosen) {
    const ThemeColors theme = ThemeColors::current();
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 8px; text-align: left; }")
            .arg(chosen ? theme.accent.name() : theme.secondaryBorder.name(),
                 chosen ? QStringLiteral("white") : theme.primaryText.name()));
}

} // namespace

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
        auto* card = new QPushButton(QString::fromStdString(localizedName(type)), form);
        card->setToolTip(QString::fromStdString(localizedDescription(type)));
        card->setMinimumHeight(36);
        connect(card, &QPushButton::clicked, this, [this, type] { choose(type); });
        typeCards_.emplace_back(type, card);
        types->addWidget(card, 1);
    }
    column->addLayout(types);
    typeDescription_ = new QLabel(form);
    typeDescription_->setWordWrap(true);
    typeDescription_->setFont(scaledSystemFont(10));
    typeDescription_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().secondaryText.name()));
    column->addWidget(typeDescription_);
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
    refresh();
    setFocusProxy(name_);
}

void CreatePlaylistSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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

void CreatePlaylistSheet::refresh() {
    dialog_->footer()->setConfirmDisabled(PlaylistScreenRules::trimmed(name_->text().toStdString()).empty());
    for (auto& [purpose, chip] : purposeChips_) sheetChoiceStyle(chip, purpose == purpose_);
    for (auto& [type, card] : typeCards_) sheetChoiceStyle(card, type == type_);
    typeDescription_->setText(QString::fromStdString(localizedDescription(type_)));
}

void CreatePlaylistSheet::save() {
    const std::string name = PlaylistScreenRules::trimmed(name_->text().toStdString());
    if (name.empty()) return;
    if (onSave_) onSave_(name, purpose_, type_, PlaylistScreenRules::trimmedOrNone(description_->toPlainText().toStdString()));
}

NewCustomItemSheet::NewCustomItemSheet(PlaylistItemType itemType, std::function<void(const Result&)> onSave,
                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), itemType_(itemType), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("newCustomItemSheet"));
    setFocusPolicy(Qt::StrongFocus);
    const bool video = itemType == PlaylistItemType::video;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addWidget(sheetSectionLabel("Title", form));
    title_ = new QLineEdit(form);
    title_->setStyleSheet(sheetFieldStyle());
    title_->setPlaceholderText(localized(video ? "Untitled Video" : "Untitled Slide"));
    column->addWidget(title_);
    column->addWidget(sheetSectionLabel("Notes", form));
    notes_ = new QPlainTextEdit(form);
    notes_->setFixedHeight(68);
    notes_->setStyleSheet(sheetFieldStyle());
    column->addWidget(notes_);

    column->addWidget(sheetSectionLabel(video ? "Video File" : "Picture (Optional)", form));
    auto* fileRow = new QHBoxLayout;
    mediaLabel_ = new QLabel(localized("No file chosen"), form);
    mediaLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().secondaryText.name()));
    auto* choose = new QPushButton(localized("Choose File..."), form);
    choose->setObjectName(QStringLiteral("chooseMediaButton"));
    fileRow->addWidget(mediaLabel_, 1);
    fileRow->addWidget(choose);
    column->addLayout(fileRow);
    connect(choose, &QPushButton::clicked, this, [this, video] {
        FilePanel panel;
        panel.message = localized(video ? "Choose a video for this item" : "Choose a picture for this slide");
        panel.prompt = localized("Choose");
        panel.nameFilters = {video ? localized("Videos") + QStringLiteral(" (*.mp4 *.mov *.m4v *.mkv *.avi *.webm)")
                                   : localized("Pictures") + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.bmp *.webp)")};
        panel.parent = this;
        QPointer<NewCustomItemSheet> self(this);
        FilePanels::present(panel, [self](std::optional<std::filesystem::path> file) {
            if (self && file) self->setMediaPath(file->string());
        });
    });

    if (!video) {
        durationLabel_ = new QLabel(form);
        column->addWidget(sheetSectionLabel("Duration", form));
        auto* slider = new CustomDurationSlider(form);
        slider->setObjectName(QStringLiteral("slideDurationSlider"));
        slider->setRange(1, 60);
        slider->setValue(duration_);
        auto* durationRow = new QHBoxLayout;
        durationRow->addWidget(slider, 1);
        durationRow->addWidget(durationLabel_);
        column->addLayout(durationRow);
        const auto show = [this](double seconds) {
            duration_ = seconds;
            durationLabel_->setText(localized("%llds", {static_cast<long long>(seconds)}));
        };
        connect(slider, &ValueSlider::valueChanged, this, show);
        show(slider->value());
    }

    StandardDialog::Options options;
    options.title = localized(video ? "New Video" : "New Slide");
    options.width = 440;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Add");
    options.onClose = std::move(onCancel);
    options.onConfirm = [this] { save(); };
    auto* dialog = new StandardDialog(options, form, nullptr, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog);
}

void NewCustomItemSheet::setMediaPath(const std::string& path) {
    mediaPath_ = path;
    mediaLabel_->setText(QString::fromStdString(std::filesystem::path(path).filename().string()));
    if (title_->text().isEmpty()) title_->setText(QString::fromStdString(std::filesystem::path(path).stem().string()));
}

void NewCustomItemSheet::save() {
    Result result;
    result.itemType = itemType_;
    result.title = title_->text().toStdString();
    result.notes = notes_->toPlainText().toStdString();
    result.durationSeconds = duration_;
    result.mediaPath = mediaPath_;
    if (onSave_) onSave_(result);
}

} // namespace vantorel
