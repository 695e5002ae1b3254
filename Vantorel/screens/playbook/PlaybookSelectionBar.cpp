#include "screens/playbook/PlaybookSelectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/playlists/PlaylistRowRules.h"
#include "services/AppLanguage.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

CompareSource::PlaybookClip comparedClip(const PlaylistFileManifest::ClipInfo& clip) {
    CompareSource::PlaybookClip compared;
    compared.id = clip.id;
    compared.gameId = clip.gameId;
    compared.gameName = clip.gameName;
    compared.startTimeMs = clip.startTimeMs;
    compared.endTimeMs = clip.endTimeMs;
    compared.title = clip.title;
    compared.trimStartMs = clip.trimStartMs;
    compared.trimEndMs = clip.trimEndMs;
    if (clip.facts) {
        compared.momentCategory = clip.facts->momentCategory;
        compared.momentColorHex = clip.facts->momentColorHex;
        compared.momentNumber = clip.facts->momentNumber;
    }
    return compared;
}

std::vector<PlaylistFileManifest::ClipInfo> clipsAtRows(const PlaybookManager& manager, const std::vector<int64_t>& rows) {
    std::vector<PlaylistFileManifest::ClipInfo> clips;
    const auto& all = manager.currentClips.get();
    for (const auto row : rows)
        if (row >= 0 && row < static_cast<int64_t>(all.size())) clips.push_back(all[static_cast<size_t>(row)]);
    return clips;
}

} // namespace

std::optional<std::vector<CompareSource>> playbookCompareSources(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                                                 const PlaybookManager& manager) {
    if (clips.size() != 2) return std::nullopt;
    std::vector<CompareSource::PlaybookClip> compared;
    std::map<std::string, std::string> files;
    for (const auto& clip : clips) {
        compared.push_back(comparedClip(clip));
        if (const auto file = manager.items().clipMediaURL(clip); file && std::filesystem::exists(*file))
            files[clip.id.value_or("") + "|" + clip.title] = file->string();
    }
    return CompareSource::sources(compared, [&](const CompareSource::PlaybookClip& clip) -> std::optional<std::string> {
        const auto at = files.find(clip.id.value_or("") + "|" + clip.title);
        return at == files.end() ? std::nullopt : std::optional(at->second);
    });
}

PlaybookBulkEdit::PlaybookBulkEdit(PlaybookMultiSelection picked, const PlaybookManager& manager)
    : selection(std::move(picked)) {
    const auto& clips = manager.currentClips.get();
    for (const auto row : selection.rowIndices(manager)) {
        const auto& clip = clips[static_cast<size_t>(row)];
        titles.push_back({clip.id.value_or("row-" + std::to_string(row)), clip.title});
    }
}

std::string PlaybookBulkEdit::sharedTitle() const {
    if (titles.empty()) return {};
    for (const auto& each : titles)
        if (each.title != titles.front().title) return {};
    return titles.front().title;
}

PlaybookSelectionBar::PlaybookSelectionBar(PlaybookManager& manager, Binding<PlaybookMultiSelection> selection,
                                           ThemeManager* theme, QWidget* parent)
    : QWidget(parent), manager_(manager), selection_(std::move(selection)), theme_(theme ? *theme : ThemeManager::shared()) {
    setObjectName(QStringLiteral("playbookSelectionBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    count_ = new QLabel(this);
    row->addWidget(count_);
    row->addStretch(1);
    auto button = [this, row](const char* symbol, const char* text) {
        auto* made = new QPushButton(Symbols::icon(QString::fromLatin1(symbol)), localized(text), this);
        made->setFlat(true);
        row->addWidget(made);
        return made;
    };
    compare_ = button("rectangle.split.2x1", "Compare");
    connect(compare_, &QPushButton::clicked, this, [this] {
        if (const auto clips = compareClips(); clips && onCompare) onCompare(*clips);
    });
    rename_ = button("pencil", "Rename");
    connect(rename_, &QPushButton::clicked, this, &PlaybookSelectionBar::rename);
    auto menuButton = [this, row](const char* symbol, const char* text) {
        auto* made = new QToolButton(this);
        made->setIcon(Symbols::icon(QString::fromLatin1(symbol)));
        made->setText(localized(text));
        made->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        made->setPopupMode(QToolButton::InstantPopup);
        made->setAutoRaise(true);
        made->setMenu(new QMenu(made));
        row->addWidget(made);
        return made;
    };
    copy_ = menuButton("doc.on.doc", "Copy to");
    color_ = menuButton("paintpalette", "Row Color");
    remove_ = button("trash", "Remove");
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (auto question = deletionQuestion(); question && onAskRemoval) onAskRemoval(std::move(*question));
    });
    clear_ = button("xmark.circle", "Clear");
    connect(clear_, &QPushButton::clicked, this, &PlaybookSelectionBar::clearSelection);
    connect(&manager_, &PlaybookManager::changed, this, &PlaybookSelectionBar::refresh);
    followTheme(this, theme_, [this] {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, theme_.colors().secondaryBackground);
        setPalette(palette);
        setTextColor(count_, theme_.colors().primaryText);
    });
    refresh();
}

int PlaybookSelectionBar::count() const { return static_cast<int>(selection_.get().itemIDs(manager_).size()); }

bool PlaybookSelectionBar::hasClips() const { return !selection_.get().rowIndices(manager_).empty(); }

std::vector<std::pair<std::string, std::string>> PlaybookSelectionBar::copyTargets() const {
    std::vector<std::pair<std::string, std::string>> targets;
    for (const auto& entry : manager_.playlists.get())
        if (entry.id != manager_.selectedPlaylistId()) targets.emplace_back(entry.id, entry.name);
    return targets;
}

std::vector<PlaylistFileManifest::ClipInfo> PlaybookSelectionBar::selectedClips() const {
    return clipsAtRows(manager_, selection_.get().rowIndices(manager_));
}

std::optional<std::vector<PlaylistFileManifest::ClipInfo>> PlaybookSelectionBar::compareClips() const {
    auto clips = selectedClips();
    if (!playbookCompareSources(clips, manager_)) return std::nullopt;
    return clips;
}

void PlaybookSelectionBar::rename() {
    if (onRename) onRename(PlaybookBulkEdit(selection_.get(), manager_));
}

void PlaybookSelectionBar::copySelection(const std::string& toPlaylistId) {
    const auto from = manager_.selectedPlaylistId();
    if (!from) return;
    // The manager reports its own failures; the selection stays as it is.
    manager_.clipCopies().copyClips(selectedClips(), *from, toPlaylistId);
}

void PlaybookSelectionBar::setColor(const std::optional<std::string>& hex) {
    manager_.clipEdits().setRowColor(hex, selection_.get().rowIndices(manager_));
}

std::optional<PlaybookSelectionBar::RemovalQuestion> PlaybookSelectionBar::deletionQuestion() const {
    const auto rows = selection_.get().rowIndices(manager_);
    if (rows.empty()) return std::nullopt;
    const auto asked = selection_.get();
    QPointer<const PlaybookSelectionBar> self(this);
    PlaybookManager* manager = &manager_;
    auto selection = selection_;
    const auto count = static_cast<long long>(rows.size());
    return RemovalQuestion{QUuid::createUuid(),
                           count == 1 ? localized("Remove this clip?") : localized("Remove %lld clips?", {count}),
                           localized("The clips are removed from this playlist. Undo restores them."),
                           [manager, selection, asked] {
                               manager->clipEdits().deleteClips(asked.rowIndices(*manager));
                               selection.set({});
                           }};
}

void PlaybookSelectionBar::clearSelection() {
    selection_.set({});
    refresh();
}

void PlaybookSelectionBar::refresh() {
    count_->setText(localized("%lld selected", {static_cast<long long>(count())}));
    const bool clips = hasClips();
    for (QWidget* each : std::initializer_list<QWidget*>{rename_, copy_, color_, remove_}) each->setEnabled(clips);
    compare_->setVisible(compareClips().has_value());
    rebuildMenus();
}

void PlaybookSelectionBar::rebuildMenus() {
    QMenu* copies = copy_->menu();
    copies->clear();
    for (const auto& [id, name] : copyTargets())
        copies->addAction(QString::fromStdString(name), this, [this, id] { copySelection(id); });
    copy_->setEnabled(copy_->isEnabled() && !copies->isEmpty());
    QMenu* colors = color_->menu();
    colors->clear();
    for (const auto& color : PlaylistRowRules::rowColorPalette())
        colors->addAction(QString::fromUtf8(color.name), this, [this, hex = std::string(color.hex)] { setColor(hex); });
    colors->addSeparator();
    colors->addAction(localized("Clear Color"), this, [this] { setColor(std::nullopt); });
}

namespace PlaybookBulkDialogs {

void saveTitle(PlaybookManager& manager, const std::string& title, const PlaybookBulkEdit& edit) {
    // Resolved again now: clips removed since the sheet opened are left out.
    manager.clipEdits().renameClips(edit.selection.rowIndices(manager), title);
}

QWidget* renameSheet(PlaybookManager& manager, const PlaybookBulkEdit& edit, std::function<void()> close,
                     ThemeManager* theme) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    auto* field = new QLineEdit(QString::fromStdString(edit.sharedTitle()), content);
    field->setObjectName(QStringLiteral("bulkTitleField"));
    field->setPlaceholderText(localized("Title"));
    column->addWidget(field);
    QPointer<PlaybookManager> owner(&manager);
    StandardDialog::Options options;
    options.title = localized("Rename Clips");
    options.width = 420;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Save");
    options.onClose = close;
    options.onConfirm = [owner, field, edit, close] {
        if (owner) saveTitle(*owner, field->text().toStdString(), edit);
        close();
    };
    return new StandardDialog(std::move(options), content, theme);
}

} // namespace PlaybookBulkDialogs

} // namespace vantorel
