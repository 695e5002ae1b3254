#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "screens/playbook/PlaybookWindow.h"

#include <algorithm>
#include <set>

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playbook/PlaybookManager.h"
#include "keys/KeyDispatcher.h"
#include "keys/KeyHandlers.h"
#include "window/ProjectOpenRouter.h"
#include "screens/playback/table/TableRules.h"
#include "screens/compare/CompareView.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/playbook/PlaybookSlideViewer.h"
#include "screens/playbook/PlaybookStagePicture.h"
#include "screens/playbook/PlaybookWindow+Lists.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/TransportCard.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TransportSpeedControls.h"
#include "ui/Alerts.h"
#include "ui/DismissableSheet.h"
#include "ui/LayoutTools.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

constexpr const char* kPlaybookTint = "8b5fbf";
constexpr int kScrubberSteps = 1000;
constexpr int kHeaderHeight = 38;

enum Page { kPlayerPage, kSlidePage, kEmptyPage };

QToolButton* symbolButton(const char* symbol, const QColor& color, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), color));
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    return button;
}

QString capitalised(const std::string& text) {
    QStringList words = QString::fromStdString(text).split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

std::string itemTitle(const PlaybookItemKind& item) {
    if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&item.row)) {
        const auto& info = clip->clip;
        const int64_t start = info.trimStartMs.value_or(info.startTimeMs);
        const int64_t end = info.trimEndMs.value_or(info.endTimeMs);
        return info.title + "   " + clockText(static_cast<double>(end - start) / 1000.0);
    }
    const auto& custom = std::get<PlaybookItemKind::Custom>(item.row).item;
    if (custom.title.empty() && custom.itemType == "video") return AppLanguage::utf8("Untitled Video");
    return custom.title;
}

const char* itemSymbol(const PlaybookItemKind& item) {
    if (std::holds_alternative<PlaybookItemKind::Clip>(item.row)) return "film";
    return std::get<PlaybookItemKind::Custom>(item.row).item.itemType == "video" ? "video.fill" : "photo";
}

const char* speakerSymbol(float volume) {
    if (volume <= 0) return "speaker.slash.fill";
    if (volume < 0.33f) return "speaker.wave.1.fill";
    if (volume < 0.66f) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

} // namespace

QRect PlaybookWindow::zoomedFrame(const QRect& frame, const QRect& visible) {
    if (visible.isEmpty()) return frame;
    // A window that already fills the screen shrinks to most of it; any other fills it.
    if (frame.width() < visible.width() - kZoomTolerance || frame.height() < visible.height() - kZoomTolerance)
        return visible;
    const QSize size(std::max(static_cast<int>(visible.width() * kZoomedShare), kMinimumWidth),
                     std::max(static_cast<int>(visible.height() * kZoomedShare), kMinimumHeight));
    return QRect(visible.topLeft() + QPoint((visible.width() - size.width()) / 2, (visible.height() - size.height()) / 2),
                 size);
}

QRect PlaybookWindow::openingFrame(const QRect& visible, int shift) {
    QRect frame = fittedWindowFrame(visible, {kMinimumWidth, kMinimumHeight});
    const int rightmost = std::max(visible.left(), visible.right() + 1 - frame.width());
    frame.moveLeft(std::min(frame.left() + shift, rightmost));
    return frame;
}

PlaybookWindow::PlaybookWindow(PlaybookWindowEntry& entry, PlaybookController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), entry_(entry), controller_(controller),
      content_(std::make_unique<PlaybookContent>(entry.manager(), &entry.keyRouter)) {
    setAttribute(Qt::WA_DeleteOnClose);
    content_->managerForPlaybook = [&controller](const std::string& playbookId) { return controller.manager(playbookId); };
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setWindowTitle(AppLanguage::string("Playbook"));
    const ThemeColors& colors = ThemeManager::shared().colors();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.primaryBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    toasts_ = new ToastManager(/*listensForGlobal=*/true, nullptr, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    auto* columns = new QSplitter(Qt::Horizontal, this);
    columns->setChildrenCollapsible(true);
    columns->addWidget(makeSidebar());
    columns->addWidget(makeStage());
    columns->addWidget(makeItemList());
    columns->setStretchFactor(1, 1);
    columns->setSizes({kPlaylistSidebarWidth, 800, kItemListWidth});
    column->addWidget(columns, 1);
    new ToastContainer(this, *toasts_, ToastEdge::top, 12);

    // Saving has no button while nothing changed, yet Ctrl+S always saves.
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    connect(save, &QAction::triggered, this, [this] { content_->savePlaybook(); });
    addAction(save);
    content_->compareHost = &entry_.compare;
    content_->voiceNotes = &entry_.voiceNotes;
    compareCover_ = new CompareCover(entry_.compare, this, std::nullopt);
    compareCover_->attach(nullptr, &entry_.keyRouter);
    voiceCover_ = new VoiceNoteTakeCover(
        entry_.voiceNotes, this, std::nullopt,
        [this] {
            if (const auto report = entry_.voiceNotes.keepTake(entry_.manager())) report->show(*toasts_);
        },
        [this] { entry_.voiceNotes.discardTake(); });
    voiceCover_->attach(nullptr, &entry_.keyRouter);
    askBeforeDeletingVoiceNotes(entry_.voiceNotes, this,
                                [this](const std::string& clipId) { content_->deleteVoiceNote(clipId); });
    renameSheet_ = new DismissableSheet(
        this,
        Binding<bool>{[this] { return bulkRenaming_ != nullptr; },
                      [this](bool open) {
                          if (!open) bulkRenaming_.reset();
                      }},
        [this]() -> QWidget* {
            return PlaybookBulkDialogs::renameSheet(entry_.manager(), *bulkRenaming_, [this] {
                bulkRenaming_.reset();
                QMetaObject::invokeMethod(renameSheet_, [this] { renameSheet_->refresh(); }, Qt::QueuedConnection);
            });
        });
    makeSheets();
    KeyDispatcher::registerWindow(this, &entry_.keyRouter);
    new WindowKeys(this, &entry_.keyRouter, [this](const RoutedKey& key) { return content_->handleKey(key); });
    content_->attachPicture = [this](MediaPlayer* player) {
        if (stagePicture_) stagePicture_->setPlayer(player);
    };
    connect(content_.get(), &PlaybookContent::changed, this, &PlaybookWindow::refresh);
    connect(&entry_.manager(), &SessionObject::changed, this, &PlaybookWindow::refresh);
    refresh();
}

PlaybookWindow::~PlaybookWindow() {
    // Closing the playbook announces changes this half-gone window must not show.
    disconnect(&entry_.manager(), nullptr, this, nullptr);
    disconnect(content_.get(), nullptr, this, nullptr);
    content_->attachPicture = nullptr;
    content_.reset();
    controller_.windowDidClose(entry_.id);
}

void PlaybookWindow::closeEvent(QCloseEvent* event) {
    if (!entry_.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void PlaybookWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    controller_.windowDidAppear(entry_, *this);
}

bool PlaybookWindow::eventFilter(QObject* watched, QEvent* event) {
    // A click on the clip's details opens its notes.
    if (watched == details_ && event->type() == QEvent::MouseButtonRelease) {
        if (const auto row = content_->selectedClipRow()) content_->openClipNotes(*row);
        return true;
    }
    if (watched == header_ && event->type() == QEvent::MouseButtonDblClick) {
        setGeometry(zoomedFrame(geometry(), screen() ? screen()->availableGeometry() : QRect()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Building ----

QWidget* PlaybookWindow::makeHeader() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* bar = new QWidget(this);
    header_ = bar;
    bar->installEventFilter(this);
    bar->setFixedHeight(kHeaderHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors.secondaryBackground);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(bar);
    icon->setPixmap(Symbols::tinted(QStringLiteral("book.fill"), 13, QColor(QLatin1Char('#') + QLatin1String(kPlaybookTint))));
    row->addWidget(icon);
    auto* title = new QLabel(AppLanguage::string("PLAYBOOK"), bar);
    setTextColor(title, QColor(QLatin1Char('#') + QLatin1String(kPlaybookTint)));
    row->addWidget(title);
    name_ = new QLabel(bar);
    setTextColor(name_, colors.primaryText);
    row->addWidget(name_);
    row->addStretch(1);
    save_ = symbolButton("square.and.arrow.down.fill", colors.accent, bar);
    save_->setToolTip(AppLanguage::string("Save Playbook"));
    connect(save_, &QToolButton::clicked, this, [this] { content_->savePlaybook(); });
    row->addWidget(save_);
    auto* open = symbolButton("folder", colors.secondaryText, bar);
    // Named beside their icons: the empty stage tells the user to use them by these names.
    open->setText(AppLanguage::string("Open Playlist"));
    open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    open->setObjectName(QStringLiteral("playbookOpenPlaylistButton"));
    open->setToolTip(AppLanguage::string("Open Playlist"));
    connect(open, &QToolButton::clicked, this, &PlaybookWindow::openPlaylistFile);
    row->addWidget(open);
    auto* import = symbolButton("plus", QColor(QLatin1Char('#') + QLatin1String(kPlaybookTint)), bar);
    import->setText(AppLanguage::string("Import Playlist"));
    import->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    import->setObjectName(QStringLiteral("playbookImportPlaylistButton"));
    import->setToolTip(AppLanguage::string("Import Playlist"));
    connect(import, &QToolButton::clicked, this, [this] { entry_.manager().importPlaylistWithPanel(); });
    row->addWidget(import);
    return bar;
}

QWidget* PlaybookWindow::makeSidebar() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* sidebar = new QWidget(this);
    sidebar->setMinimumWidth(200);
    sidebar->setMaximumWidth(380);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(6, 6, 0, 6);
    auto* header = new QHBoxLayout();
    auto* title = new QLabel(AppLanguage::string("Playlists"), sidebar);
    setTextColor(title, colors.secondaryText);
    header->addWidget(title, 1);
    auto* add = symbolButton("plus", colors.accent, sidebar);
    add->setToolTip(AppLanguage::string("New Playlist"));
    connect(add, &QToolButton::clicked, this, &PlaybookWindow::newPlaylist);
    header->addWidget(add);
    column->addLayout(header);
    playlists_ = new PlaybookPlaylistListWidget(*content_, sidebar);
    playlists_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(playlists_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        content_->selectPlaylist(item->data(Qt::UserRole).toString().toStdString());
    });
    connect(playlists_, &QListWidget::customContextMenuRequested, this, &PlaybookWindow::playlistMenu);
    column->addWidget(playlists_, 1);
    playlistsEmpty_ = new QLabel(AppLanguage::string("Click '+' to create a playlist or\nimport an exported Vantorel playlist"), sidebar);
    playlistsEmpty_->setAlignment(Qt::AlignCenter);
    playlistsEmpty_->setWordWrap(true);
    setTextColor(playlistsEmpty_, colors.tertiaryText);
    column->addWidget(playlistsEmpty_);
    column->addStretch(0);
    return sidebar;
}

QWidget* PlaybookWindow::makeStage() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* stage = new QWidget(this);
    stage->setMinimumWidth(400);
    auto* column = new QVBoxLayout(stage);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(makeStageHeader());
    stagePages_ = new QStackedWidget(stage);

    stagePicture_ = new PlaybookStagePicture(*content_, stagePages_);
    video_ = stagePicture_->video();
    stagePages_->addWidget(stagePicture_);

    slideViewer_ = new PlaybookSlideViewer(stagePages_);
    stagePages_->addWidget(slideViewer_);

    auto* empty = new QWidget(stagePages_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch(1);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    setTextColor(emptyTitle_, colors.secondaryText);
    emptyLine_ = new QLabel(empty);
    emptyLine_->setAlignment(Qt::AlignCenter);
    setTextColor(emptyLine_, colors.tertiaryText);
    playFirstClip_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("play.fill"), Qt::white),
                                     AppLanguage::string("Play First Clip"), empty);
    connect(playFirstClip_, &QPushButton::clicked, this, [this] { content_->playFirstClip(); });
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyLine_);
    emptyColumn->addWidget(playFirstClip_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    stagePages_->addWidget(empty);

    column->addWidget(stagePages_, 1);
    column->addWidget(makeTransport());
    return stage;
}

QWidget* PlaybookWindow::makeStageHeader() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    stageHeader_ = new QWidget(this);
    auto* row = new QHBoxLayout(stageHeader_);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout();
    stageTitle_ = new QLabel(stageHeader_);
    QFont bold = stageTitle_->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    stageTitle_->setFont(bold);
    setTextColor(stageTitle_, colors.primaryText);
    stageStats_ = new QLabel(stageHeader_);
    setTextColor(stageStats_, colors.secondaryText);
    titles->addWidget(stageTitle_);
    titles->addWidget(stageStats_);
    row->addLayout(titles, 1);
    copyFromPlaylist_ = new QToolButton(stageHeader_);
    copyFromPlaylist_->setObjectName(QStringLiteral("playbookCopyFromPlaylist"));
    copyFromPlaylist_->setText(AppLanguage::string("Copy from Playlist"));
    copyFromPlaylist_->setIcon(Symbols::tintedIcon(QStringLiteral("arrow.triangle.branch"), colors.primaryText));
    copyFromPlaylist_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copyFromPlaylist_->setAutoRaise(true);
    copyFromPlaylist_->setToolTip(AppLanguage::string("Copy clips from another playlist in this playbook"));
    connect(copyFromPlaylist_, &QToolButton::clicked, this, &PlaybookWindow::openCopyFromPlaylist);
    row->addWidget(copyFromPlaylist_);
    row->addWidget(makeExportMenu(stageHeader_));
    headerPresent_ = new QToolButton(stageHeader_);
    headerPresent_->setText(AppLanguage::string("Present"));
    headerPresent_->setIcon(Symbols::tintedIcon(QStringLiteral("play.rectangle.fill"), colors.accent));
    headerPresent_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    headerPresent_->setCheckable(true);
    headerPresent_->setAutoRaise(true);
    headerPresent_->setToolTip(AppLanguage::string("Present this playlist"));
    connect(headerPresent_, &QToolButton::clicked, this, [this] { content_->togglePresenting(); });
    row->addWidget(headerPresent_);
    return stageHeader_;
}

QWidget* PlaybookWindow::makeTransport() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    transport_ = new QWidget(this);
    auto* column = new QVBoxLayout(transport_);
    column->setContentsMargins(16, 12, 16, 12);
    scrubber_ = new QSlider(Qt::Horizontal, transport_);
    scrubber_->setRange(0, kScrubberSteps);
    const auto secondsAt = [this](int value) {
        const auto [start, end] = content_->stageBounds();
        return start + (end - start) * static_cast<double>(value) / kScrubberSteps;
    };
    connect(scrubber_, &QSlider::sliderPressed, this, [this] { content_->beginScrub(); });
    connect(scrubber_, &QSlider::sliderMoved, this, [this, secondsAt](int value) { content_->scrub(secondsAt(value)); });
    connect(scrubber_, &QSlider::sliderReleased, this, [this] { content_->endScrub(); });
    column->addWidget(scrubber_);
    auto* times = new QHBoxLayout();
    elapsed_ = new QLabel(transport_);
    length_ = new QLabel(transport_);
    setTextColor(elapsed_, colors.tertiaryText);
    setTextColor(length_, colors.tertiaryText);
    times->addWidget(elapsed_);
    times->addStretch(1);
    times->addWidget(length_);
    column->addLayout(times);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    previous_ = symbolButton("backward.end.fill", colors.primaryText, transport_);
    connect(previous_, &QToolButton::clicked, this, [this] { content_->stepToPreviousItem(); });
    auto* back = symbolButton("gobackward.5", colors.primaryText, transport_);
    connect(back, &QToolButton::clicked, this, [this] { content_->seekStage(-PlaybookContent::kSkipSeconds); });
    play_ = symbolButton("play.fill", colors.primaryText, transport_);
    play_->setIconSize(QSize(26, 26));
    connect(play_, &QToolButton::clicked, this, [this] { content_->togglePlayback(); });
    auto* forward = symbolButton("goforward.5", colors.primaryText, transport_);
    connect(forward, &QToolButton::clicked, this, [this] { content_->seekStage(PlaybookContent::kSkipSeconds); });
    next_ = symbolButton("forward.end.fill", colors.primaryText, transport_);
    connect(next_, &QToolButton::clicked, this, [this] { content_->stepToNextItem(); });
    for (QWidget* each : std::initializer_list<QWidget*>{previous_, back, play_, forward, next_}) row->addWidget(each);
    speed_ = new TransportSpeedControls(
        content_->rate(), [this](float rate) { content_->setRate(rate); }, [this](int frames) { content_->stepFrames(frames); },
        [this, colors](const QString& symbol, std::function<void()> action) -> QAbstractButton* {
            auto* button = symbolButton(symbol.toLatin1().constData(), colors.primaryText, transport_);
            connect(button, &QToolButton::clicked, this, [action] { action(); });
            stepButtons_.push_back(button);
            return button;
        },
        transport_);
    row->addWidget(speed_);
    volume_ = new TransportVolumeControl(
        content_->volume() <= 0, QString::fromLatin1(speakerSymbol(content_->volume())),
        Binding<float>{[this] { return content_->volume(); }, [this](float level) { content_->setVolume(level); }},
        [this] { content_->toggleMute(); }, transport_);
    row->addWidget(volume_);
    row->addStretch(1);
    counter_ = new QLabel(transport_);
    setTextColor(counter_, colors.secondaryText);
    row->addWidget(counter_);
    present_ = symbolButton("play.rectangle.fill", colors.accent, transport_);
    present_->setCheckable(true);
    present_->setToolTip(AppLanguage::string("Present"));
    connect(present_, &QToolButton::clicked, this, [this] { content_->togglePresenting(); });
    row->addWidget(present_);
    column->addLayout(row);
    details_ = new QLabel(transport_);
    details_->setWordWrap(true);
    details_->installEventFilter(this);
    details_->setCursor(Qt::PointingHandCursor);
    setTextColor(details_, colors.primaryText);
    column->addWidget(details_);
    return transport_;
}

QWidget* PlaybookWindow::makeItemList() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* list = new QWidget(this);
    list->setMinimumWidth(240);
    list->setMaximumWidth(460);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 6, 6, 6);
    itemsHeader_ = new QLabel(list);
    setTextColor(itemsHeader_, colors.secondaryText);
    column->addWidget(itemsHeader_);
    // The bar, a child, outlives the content while the window is torn down.
    QPointer<PlaybookContent> content(content_.get());
    selectionBar_ = new PlaybookSelectionBar(
        entry_.manager(),
        Binding<PlaybookMultiSelection>{[content] { return content ? content->multiSelection() : PlaybookMultiSelection(); },
                                        [content](PlaybookMultiSelection picked) {
                                            if (content) content->setMultiSelection(std::move(picked));
                                        }},
        nullptr, list);
    selectionBar_->onAskRemoval = [content](PlaybookContent::RemovalQuestion question) {
        if (content) content->askRemoval(std::move(question));
    };
    selectionBar_->onCompare = [content](const std::vector<PlaylistFileManifest::ClipInfo>& clips) {
        if (content) content->openCompare(clips);
    };
    selectionBar_->onRename = [this](const PlaybookBulkEdit& edit) {
        bulkRenaming_ = std::make_unique<PlaybookBulkEdit>(edit);
        renameSheet_->refresh(true);
    };
    selectionBar_->hide();
    column->addWidget(selectionBar_);
    items_ = new PlaybookItemListWidget(*content_, list);
    items_->rowWidget = [this](int row, QWidget* shown) { return itemRowWidget(row, shown); };
    items_->dragTitle = [this](int row) {
        if (row < 0 || row >= static_cast<int>(rowsListed_.size())) return QString();
        const auto& item = rowsListed_[static_cast<size_t>(row)].row;
        const std::string title = std::holds_alternative<PlaybookItemKind::Clip>(item)
                                      ? std::get<PlaybookItemKind::Clip>(item).clip.title
                                      : std::get<PlaybookItemKind::Custom>(item).item.title;
        return QString::fromStdString(PlaybookRowMenus::dragPreviewTitle(title, rowsPicked_.contains(row), rowsPicked_.size()));
    };
    items_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(items_, &QListWidget::customContextMenuRequested, this, &PlaybookWindow::itemMenu);
    column->addWidget(items_, 1);
    itemsEmpty_ = new QLabel(AppLanguage::string("No clips"), list);
    itemsEmpty_->setAlignment(Qt::AlignCenter);
    setTextColor(itemsEmpty_, colors.tertiaryText);
    column->addWidget(itemsEmpty_, 1);
    addMenu_ = makeAddMenu(list);
    column->addSpacing(8);
    column->addWidget(addMenu_);
    return list;
}

// ---- Showing the state ----

void PlaybookWindow::refresh() {
    for (DismissableSheet* sheet : sheets_) sheet->refresh();
    if (content_->pendingRemoval()) QMetaObject::invokeMethod(this, &PlaybookWindow::askPendingRemoval, Qt::QueuedConnection);
    refreshHeader();
    refreshPlaylists();
    refreshItems();
    refreshStage();
    refreshTransport();
}

void PlaybookWindow::refreshHeader() {
    const auto& manifest = entry_.manager().currentPlaybook.get();
    name_->setText(manifest ? QString::fromStdString(manifest->name) : QString());
    name_->setVisible(manifest.has_value());
    save_->setVisible(entry_.manager().hasUnsavedChanges.get());
}

void PlaybookWindow::refreshPlaylists() {
    const PlaybookManager& manager = entry_.manager();
    std::string shown;
    for (const auto& entry : manager.playlists.get())
        shown += entry.id + '\x1f' + entry.name + '\x1f' + entry.purpose + '\x1f' + std::to_string(entry.clipCount) + '\x1e';
    shown += manager.selectedPlaylistId().value_or("");
    if (shown != playlistsShown_) {
        playlistsShown_ = shown;
        const QSignalBlocker quiet(playlists_);
        playlists_->clear();
        for (const auto& entry : manager.playlists.get()) {
            auto* item = new QListWidgetItem(QString::fromStdString(entry.name) + QLatin1Char('\n') +
                                                 capitalised(entry.purpose) + QStringLiteral(" · ") +
                                                 QString::number(entry.clipCount),
                                             playlists_);
            item->setData(Qt::UserRole, QString::fromStdString(entry.id));
            if (manager.selectedPlaylistId() == entry.id) item->setSelected(true);
        }
    }
    playlists_->setVisible(!manager.playlists->empty());
    playlistsEmpty_->setVisible(manager.playlists->empty());
}

void PlaybookWindow::refreshItems() {
    const PlaybookManager& manager = entry_.manager();
    auto merged = manager.mergedItems();
    std::string shown;
    for (const auto& item : merged)
        shown += item.id() + '\x1f' + itemTitle(item) + '\x1f' + std::to_string(itemRowHeight(item)) + '\x1e';
    const bool rebuilt = shown != itemsShown_;
    if (rebuilt) {
        itemsShown_ = shown;
        const QSignalBlocker quiet(items_);
        items_->clear();
        const QColor tint = ThemeManager::shared().colors().secondaryText;
        for (size_t i = 0; i < merged.size(); ++i) {
            auto* item = new QListWidgetItem(Symbols::tintedIcon(QString::fromLatin1(itemSymbol(merged[i])), tint),
                                             QStringLiteral("%1. ").arg(i + 1) + QString::fromStdString(itemTitle(merged[i])),
                                             items_);
            item->setData(Qt::UserRole, static_cast<int>(i));
            item->setSizeHint(QSize(0, itemRowHeight(merged[i])));
        }
    }
    const auto position = content_->currentMergedPosition();
    {
        // Only the rows whose marks change are touched: a long list is not walked each redraw.
        const QSignalBlocker quiet(items_);
        const auto pickedNow = content_->multiSelectedPositions();
        const std::set<int> picked(pickedNow.begin(), pickedNow.end());
        std::set<int> touched = picked;
        touched.insert(rowsPicked_.begin(), rowsPicked_.end());
        if (position) touched.insert(*position);
        if (rowShown_) touched.insert(*rowShown_);
        if (rebuilt) {
            touched.clear();
            for (int i = 0; i < items_->count(); ++i) touched.insert(i);
        }
        QColor pickedTint = ThemeManager::shared().colors().accent;
        pickedTint.setAlphaF(0.22f);
        for (const int i : touched) {
            if (i < 0 || i >= items_->count()) continue;
            items_->item(i)->setSelected(position == i);
            items_->item(i)->setBackground(picked.contains(i) ? QBrush(pickedTint) : QBrush());
        }
        rowsPicked_ = picked;
        rowShown_ = position;
    }
    rowsListed_ = std::move(merged);
    items_->syncRowWidgets();
    const bool picking = !content_->multiSelection().isEmpty();
    selectionBar_->setVisible(picking);
    if (picking) selectionBar_->refresh();
    // The column widens while the bar shows, so its buttons keep their words.
    items_->parentWidget()->setMinimumWidth(picking ? std::max(240, selectionBar_->sizeHint().width() + 6) : 240);
    itemsHeader_->setText(AppLanguage::string("Items") + QStringLiteral(" (%1)").arg(rowsListed_.size()));
    items_->setVisible(!rowsListed_.empty());
    itemsEmpty_->setVisible(rowsListed_.empty());
    addMenu_->setVisible(manager.selectedPlaylistId().has_value());
}

void PlaybookWindow::refreshStage() {
    const PlaybookManager& manager = entry_.manager();
    stageHeader_->setVisible(manager.selectedPlaylistId().has_value());
    stageTitle_->setText(content_->playlistName());
    stageStats_->setText(AppLanguage::string("%lld clips", std::nullopt,
                                             {static_cast<long long>(manager.currentClips->size())}) +
                         QStringLiteral(" · ") +
                         QString::fromStdString(clockText(static_cast<double>(content_->runningTimeMs()) / 1000.0)));
    copyFromPlaylist_->setVisible(manager.playlists->size() >= 2);
    headerPresent_->setChecked(content_->isPresenting());
    headerPresent_->setEnabled(!manager.currentClips->empty() || !manager.currentCustomItems->empty());
    const PlaybookStageMode mode = content_->stageMode();
    transport_->setVisible(mode == PlaybookStageMode::player);
    playFirstClip_->setVisible(mode == PlaybookStageMode::clipsReady);
    stagePicture_->refresh();
    if (mode == PlaybookStageMode::player) {
        stagePages_->setCurrentIndex(kPlayerPage);
        return;
    }
    if (mode == PlaybookStageMode::slide) {
        if (const auto model = PlaybookSlideViewer::modelFor(*content_))
            slideViewer_->show(*model, content_->stage().currentPlayer(), PlaybookSlideViewer::actionsFor(*content_));
        stagePages_->setCurrentIndex(kSlidePage);
        return;
    }
    stagePages_->setCurrentIndex(kEmptyPage);
    const auto clips = static_cast<long long>(manager.currentClips->size());
    const auto slides = static_cast<long long>(manager.currentCustomItems->size());
    switch (mode) {
    case PlaybookStageMode::clipsReady:
        emptyTitle_->setText(AppLanguage::string("Click a clip to start playing"));
        emptyLine_->setText(AppLanguage::string("%lld clips ready", std::nullopt, {clips}));
        break;
    case PlaybookStageMode::slidesOnly:
        emptyTitle_->setText(AppLanguage::string("Tap a slide to view it"));
        emptyLine_->setText(AppLanguage::string(slides == 1 ? "%lld slide in this playlist" : "%lld slides in this playlist",
                                                std::nullopt, {slides}));
        break;
    case PlaybookStageMode::preparing:
        emptyTitle_->setText(AppLanguage::string("Preparing clips…"));
        emptyLine_->setText(AppLanguage::string("Clips appear as soon as they're ready"));
        break;
    case PlaybookStageMode::noSelection:
        emptyTitle_->setText(AppLanguage::string("Select a playlist"));
        emptyLine_->setText(AppLanguage::string("Choose a playlist from the left to view its clips"));
        break;
    default:
        emptyTitle_->setText(AppLanguage::string("Import a playlist to get started"));
        emptyLine_->setText(AppLanguage::string("Use \"Import Playlist\" or \"Open Playlist\" above"));
        break;
    case PlaybookStageMode::clipVideoMissing:
        emptyTitle_->setText(AppLanguage::string("This clip's video isn't in the playlist"));
        emptyLine_->setText(AppLanguage::string(
            "The playlist file was saved without its videos. Export the playlist again with its clips' videos to play it here."));
        break;
    }
}

void PlaybookWindow::refreshTransport() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    const PlaybookContent& content = *content_;
    const auto [start, end] = content.stageBounds();
    const double time = content.currentTime();
    double progress = 0;
    if (std::isfinite(time) && end > start)
        progress = time >= std::max(start, end - PlaybookContent::kNearEndSeconds) ? 1.0
                                                                                  : std::clamp((time - start) / (end - start), 0.0, 1.0);
    if (!scrubber_->isSliderDown()) {
        const QSignalBlocker quiet(scrubber_);
        scrubber_->setValue(static_cast<int>(std::lround(progress * kScrubberSteps)));
    }
    const double elapsed = std::isfinite(time) ? std::min(std::max(time - start, 0.0), end - start) : 0;
    elapsed_->setText(QString::fromStdString(clockText(elapsed)));
    length_->setText(QString::fromStdString(clockText(end - start)));
    const auto& stage = content.stage();
    const bool playing = stage.loadingKey() ? stage.playOnArrival() : stage.isPlaying();
    const char* symbol = playing ? "pause.fill" : content.isAtEnd() ? "arrow.counterclockwise" : "play.fill";
    play_->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), colors.primaryText));
    volume_->update(content.volume() <= 0, QString::fromLatin1(speakerSymbol(content.volume())));
    speed_->setRate(content.rate());
    for (QAbstractButton* step : stepButtons_) step->setEnabled(stage.currentPlayer() != nullptr);
    const int count = static_cast<int>(entry_.manager().currentClips->size() + entry_.manager().currentCustomItems->size());
    const auto position = content.currentMergedPosition();
    previous_->setEnabled(position && *position > 0);
    next_->setEnabled(position.value_or(0) < count - 1);
    counter_->setText(position ? AppLanguage::string("Item %lld of %lld", std::nullopt,
                                                                         {static_cast<long long>(*position + 1), static_cast<long long>(count)}) : QString());
    present_->setChecked(content.isPresenting());
    refreshDetails();
}

void PlaybookWindow::refreshDetails() {
    const PlaybookManager& manager = entry_.manager();
    QString text;
    if (const auto row = content_->selectedClipRow(); row && *row < static_cast<int64_t>(manager.currentClips->size())) {
        const auto& clip = manager.currentClips.get()[static_cast<size_t>(*row)];
        const int64_t played = clip.trimEndMs.value_or(clip.endTimeMs) - clip.trimStartMs.value_or(clip.startTimeMs);
        text = QStringLiteral("<b>%1</b>   %2").arg(QString::fromStdString(clip.title).toHtmlEscaped(),
                                                   QString::fromStdString(clockText(static_cast<double>(played) / 1000.0)));
        if (!clip.notes.empty()) text += QStringLiteral("<br>") + QString::fromStdString(clip.notes).toHtmlEscaped();
    } else if (const auto video = content_->selectedVideoItem()) {
        const QString title = video->title.empty() ? AppLanguage::string("Untitled Video") : QString::fromStdString(video->title);
        text = QStringLiteral("<b>%1</b>   %2").arg(title.toHtmlEscaped(), AppLanguage::string("VIDEO"));
    }
    details_->setText(text);
    details_->setVisible(!text.isEmpty());
}

// ---- Actions ----

void PlaybookWindow::playlistMenu(const QPoint& at) {
    QListWidgetItem* item = playlists_->itemAt(at);
    if (!item) return;
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    QMenu menu(this);
    fillPlaybookMenu(menu, PlaybookRowMenus::playlistRowMenu(
                               [this, id] {
                                   for (const auto& entry : entry_.manager().playlists.get())
                                       if (entry.id == id) {
                                           bool ok = false;
                                           const QString name = QInputDialog::getText(
                                               this, AppLanguage::string("Rename"), AppLanguage::string("Name"),
                                               QLineEdit::Normal, QString::fromStdString(entry.name), &ok);
                                           if (ok) content_->renamePlaylist(id, name.toStdString());
                                           return;
                                       }
                               },
                               [this, id] { entry_.manager().duplicatePlaylistEntry(id); },
                               [this, id] { askToDeletePlaylist(id); }));
    menu.exec(playlists_->viewport()->mapToGlobal(at));
}

void PlaybookWindow::askToDeletePlaylist(const std::string& id) {
    PlaybookManager& manager = entry_.manager();
    const auto entry = std::ranges::find(manager.playlists.get(), id, &PlaybookPlaylistEntry::id);
    if (entry == manager.playlists.get().end()) return;
    if (SettingsManager::shared().confirmBeforeDelete()) {
        Alert alert;
        alert.title = AppLanguage::string("Delete Playlist");
        alert.text = AppLanguage::string("“%@” and its clips, slides and drawings will be removed from this playbook. "
                                         "This cannot be undone.", std::nullopt, {entry->name});
        alert.buttons = {AppLanguage::string("Delete"), AppLanguage::string("Cancel")};
        alert.parent = this;
        if (Alerts::present(alert) != 0) return;
    }
    manager.removePlaylist(id);
}

void PlaybookWindow::itemMenu(const QPoint& at) {
    QListWidgetItem* item = items_->itemAt(at);
    if (!item) return;
    const auto merged = entry_.manager().mergedItems();
    const int position = item->data(Qt::UserRole).toInt();
    if (position < 0 || position >= static_cast<int>(merged.size())) return;
    QMenu menu(this);
    if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&merged[static_cast<size_t>(position)].row)) {
        clipMenu(menu, position, *clip);
    } else {
        const auto& custom = std::get<PlaybookItemKind::Custom>(merged[static_cast<size_t>(position)].row);
        const auto index = static_cast<int64_t>(custom.index);
        fillPlaybookMenu(menu, PlaybookRowMenus::slideMenu(
                                   custom.item, position, static_cast<int64_t>(merged.size()),
                                   [this, index] { content_->editSlide(index); },
                                   [this, position] { content_->moveItem(position, -1); },
                                   [this, position] { content_->moveItem(position, 1); },
                                   [this, index] { content_->askToRemoveCustomItem(index); }));
    }
    menu.exec(items_->viewport()->mapToGlobal(at));
}

void PlaybookWindow::askPendingRemoval() {
    const auto& question = content_->pendingRemoval();
    if (!question || askingRemoval_) return;
    askingRemoval_ = true;
    Alert alert;
    alert.title = question->title;
    alert.text = question->message;
    alert.buttons = {AppLanguage::string("Remove"), AppLanguage::string("Cancel")};
    alert.parent = this;
    const bool remove = Alerts::present(alert) == 0;
    askingRemoval_ = false;
    content_->answerRemoval(remove);
}

void PlaybookWindow::newPlaylist() {
    openNewPlaylistSheet();
}

void PlaybookWindow::openPlaylistFile() {
    if (const auto file = ProjectOpenRouter::openPlaylistFilePanel()) entry_.manager().openPlaylistFile(*file);
}

} // namespace vantorel
