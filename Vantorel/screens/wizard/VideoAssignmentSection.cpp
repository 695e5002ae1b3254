#include "screens/wizard/VideoAssignmentSection.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/wizard/WizardState.h"
#include "package/VideoFileTypes.h"
#include "screens/wizard/VideoFileRow.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

std::function<std::vector<std::filesystem::path>()> VideoAssignmentSection::chooseVideoFiles = [] {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        nullptr, AppLanguage::string("Select video files to import"), QString(),
        "Videos (*.mp4 *.m4v *.mov *.qt *.mkv *.avi *.mts *.m2ts *.mpg *.mpeg *.webm *.MP4 *.MOV *.M4V)");
    std::vector<std::filesystem::path> out;
    for (const QString& file : chosen) out.emplace_back(file.toStdString());
    return out;
};

bool VideoAssignmentSection::isVideoFile(const std::filesystem::path& path) {
    return VideoFileTypes::isVideo(path);
}

VideoAssignmentSection::VideoAssignmentSection(WizardState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setAcceptDrops(true);
    connect(&state_, &WizardState::videoRefused, this, [this](const QString& message) {
        Alerts::tell(AppLanguage::string("Video Import Failed"), message, Alert::Style::warning, this);
    });
    connect(&state_, &WizardState::videoWithoutPicture, this, [this](const QString& message) {
        Alerts::tell(AppLanguage::string("No Picture"), message, Alert::Style::warning, this);
    });
    const ThemeColors& c = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The zone grows with its texts, which take its width and wrap only where they must.
    dropZone_ = WizardStyle::laidOutButton(this);
    dropZone_->setAccessibleName("Drag videos here");
    dropZone_->setMinimumHeight(110);
    dropZone_->setCursor(Qt::PointingHandCursor);
    auto* zone = new QVBoxLayout(dropZone_);
    zone->setContentsMargins(16, 16, 16, 16);
    zone->addStretch();
    zone->addWidget(WizardStyle::heading(AppLanguage::string("Drag videos here"), 14, WizardStyle::css(c.primaryText),
                                         true, dropZone_));
    zone->addWidget(WizardStyle::heading(
        AppLanguage::string("Supports multiple videos (games), angles, matchdays, training sessions"), 12,
        WizardStyle::css(c.tertiaryText), false, dropZone_));
    zone->addStretch();
    for (auto* label : dropZone_->findChildren<QLabel*>()) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setHighlighted(false);
    connect(dropZone_, &QPushButton::clicked, this, [this] {
        const auto files = chooseVideoFiles();
        if (!files.empty()) state_.addVideos(files);
    });
    column->addWidget(dropZone_);

    reading_ = WizardStyle::heading({}, 12, WizardStyle::css(c.secondaryText), false, this);
    column->addWidget(reading_);

    list_ = new QListWidget(this);
    list_->setAccessibleName("Videos");
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSpacing(5);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setStyleSheet("QListWidget{background:transparent;} QListWidget::item{background:transparent;}");
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
        if (rebuilding_) return;
        const int to = row > start ? row - 1 : row;
        // The drop has finished only when control returns to the event loop; then the list is rebuilt.
        QMetaObject::invokeMethod(this, [this, start, to] { state_.moveVideo(start, to); }, Qt::QueuedConnection);
    });
    column->addWidget(list_);
    refresh();
}

void VideoAssignmentSection::setHighlighted(bool on) {
    const ThemeColors& c = ThemeManager::shared().colors();
    dropZone_->setStyleSheet(QString("QPushButton{background:%1; border:2px dashed %2; border-radius:10px;}")
                                 .arg(WizardStyle::css(on ? c.hover : c.primaryBackground),
                                      WizardStyle::css(on ? c.accent : c.secondaryBorder)));
}

void VideoAssignmentSection::refresh() {
    reading_->setVisible(state_.videosBeingRead > 0);
    reading_->setText(AppLanguage::string("Reading %lld videos\u2026", std::nullopt,
                                          {static_cast<long long>(state_.videosBeingRead)}));
    rebuilding_ = true;
    list_->clear();
    const bool showGames = state_.gameMode == ProjectGameMode::multipleGames &&
                           state_.multiGameOrganization == MultiGameOrganization::separate;
    int height = 0;
    for (size_t i = 0; i < state_.importedVideos.size(); ++i) {
        const int game = i < state_.videoGameAssignments.size() ? state_.videoGameAssignments[i] : 0;
        const bool sequentialGame = game >= 0 && game < int(state_.games.size()) && state_.games[size_t(game)].isSequential;
        VideoFileRow::Wiring wiring;
        wiring.showGameAssignment = showGames;
        wiring.showAngleAssignment = !sequentialGame;
        wiring.angleAssignment = i < state_.angleAssignments.size() ? state_.angleAssignments[i] : "";
        wiring.gameAssignment = game;
        WizardState* s = &state_;
        wiring.setAngle = [s, i](const std::string& key) {
            if (i < s->angleAssignments.size()) s->angleAssignments[i] = key;
            s->notify();
        };
        wiring.setGame = [s, i](int g) { s->assignVideo(int(i), g); };
        wiring.onRemove = [s, id = state_.importedVideos[i].id] {
            QMetaObject::invokeMethod(s, [s, id] { s->removeVideo(id); }, Qt::QueuedConnection);
        };
        auto* row = new VideoFileRow(state_.importedVideos[i], state_.games, std::move(wiring));
        auto* item = new QListWidgetItem(list_);
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
        height += row->sizeHint().height() + 10;
    }
    list_->setFixedHeight(std::max(0, height));
    list_->setVisible(!state_.importedVideos.empty());
    rebuilding_ = false;
}

void VideoAssignmentSection::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    setHighlighted(true);
    event->acceptProposedAction();
}

void VideoAssignmentSection::dragLeaveEvent(QDragLeaveEvent*) { setHighlighted(false); }

void VideoAssignmentSection::dropEvent(QDropEvent* event) {
    setHighlighted(false);
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && isVideoFile(url.toLocalFile().toStdString()))
            files.emplace_back(url.toLocalFile().toStdString());
    if (!files.empty()) state_.addVideos(files);
    event->acceptProposedAction();
}

} // namespace vantorel
