/*
 * Lets the user add videos by file dialog or by dropping files, and shows one row per video for
 * its angle, game, order and removal. WizardState owns the list; this section calls its methods,
 * and refresh() rebuilds the rows from it. Dropped files are handled by the section's own drag
 * events, while reordering runs through an event filter on the rows. Since a rebuild replaces the
 * rows, work that a row's event sets off is often queued until that event is over.
 */
#include "screens/wizard/VideoAssignmentSection.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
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

// Held in a replaceable function so that the files can come from somewhere other than the dialog.
// A cancelled dialog gives an empty list.
std::function<std::vector<std::filesystem::path>()> VideoAssignmentSection::chooseVideoFiles = [] {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        nullptr, AppLanguage::string("Select video files to import"), QString(),
        QStringLiteral("Videos (%1)").arg(QString::fromStdString(VideoFileTypes::namePatterns())));
    std::vector<std::filesystem::path> out;
    for (const QString& file : chosen) out.emplace_back(file.toStdString());
    return out;
};

bool VideoAssignmentSection::isVideoFile(const std::filesystem::path& path) {
    return VideoFileTypes::isVideo(path);
}

// Builds the drop zone, the reading line and the row column, in that order. refresh() comes last
// because it uses the line and the column, and setHighlighted() needs the zone.
VideoAssignmentSection::VideoAssignmentSection(WizardState& state, QWidget* parent) : QWidget(parent), state_(state) {
    // Drops are taken by the whole section, so files may land beside the zone as well as on it.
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
    dropZone_->setCursor(Qt::PointingHandCursor);
    auto* zone = new QVBoxLayout(dropZone_);
    zone->setContentsMargins(25, 41, 25, 41);
    zone->setSpacing(4);
    auto* title = WizardStyle::heading(AppLanguage::string("Drag videos here"), 16, WizardStyle::css(c.primaryText),
                                       false, dropZone_);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    zone->addWidget(title);
    zone->addWidget(WizardStyle::heading(
        AppLanguage::string("Supports multiple videos (games), angles, matchdays, training sessions"), 14,
        WizardStyle::css(c.tertiaryText), false, dropZone_));
    for (auto* label : dropZone_->findChildren<QLabel*>()) {
        label->setAlignment(Qt::AlignCenter);
        // The labels cover much of the button; letting the mouse through makes a click on the text
        // count as a click on the zone.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setHighlighted(false);
    connect(dropZone_, &QPushButton::clicked, this, [this] {
        const auto files = chooseVideoFiles();
        if (!files.empty()) state_.addVideos(files);
    });
    column->addWidget(dropZone_);

    reading_ = WizardStyle::heading({}, 13, WizardStyle::css(c.secondaryText), false, this);
    column->addWidget(reading_);

    list_ = new QWidget(this);
    list_->setAccessibleName("Videos");
    rowsColumn_ = new QVBoxLayout(list_);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(10);
    column->addWidget(list_);
    refresh();
}

void VideoAssignmentSection::setHighlighted(bool on) {
    const ThemeColors& c = ThemeManager::shared().colors();
    // While files hover: the accent at a tenth over the ground, and a wider accent border.
    const QColor ground = c.primaryBackground;
    // The mix is computed into an opaque colour, channel by channel: a ground of 0.2 and an accent
    // of 1.0 give 0.18 + 0.1 = 0.28.
    const QColor fill = on ? QColor::fromRgbF(0.9f * ground.redF() + 0.1f * c.accent.redF(),
                                              0.9f * ground.greenF() + 0.1f * c.accent.greenF(),
                                              0.9f * ground.blueF() + 0.1f * c.accent.blueF())
                           : ground;
    dropZone_->setStyleSheet(QString("QPushButton{background:%1; border:%2px dashed %3; border-radius:10px;}")
                                 .arg(WizardStyle::css(fill))
                                 .arg(on ? 2 : 1)
                                 .arg(WizardStyle::css(on ? c.accent : c.secondaryBorder)));
}

// Discards every row and builds new ones from the state, so pointers to rows are good only until
// the next call.
void VideoAssignmentSection::refresh() {
    reading_->setVisible(state_.videosBeingRead > 0);
    reading_->setText(localizedCount(state_.videosBeingRead, "Reading %lld video\u2026", "Reading %lld videos\u2026"));
    while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
        // A row may be delivering the drag event that led here: it goes once that is done.
        if (QWidget* row = item->widget()) {
            // The old row stays a child of list_ until its deferred deletion, so it is hidden now
            // to keep it from showing among the new ones.
            row->hide();
            row->deleteLater();
        }
        // takeAt() hands over the layout item but not its widget, so the item is deleted
        // separately.
        delete item;
    }
    // Picking a game makes sense only with several games kept separate; both conditions must hold.
    const bool showGames = state_.gameMode == ProjectGameMode::multipleGames &&
                           state_.multiGameOrganization == MultiGameOrganization::separate;
    for (size_t i = 0; i < state_.importedVideos.size(); ++i) {
        // The assignment lists may be shorter than the video list; a video without an entry gets
        // game 0 and an empty angle.
        const int game = i < state_.videoGameAssignments.size() ? state_.videoGameAssignments[i] : 0;
        // The index is checked at both ends before use. A video whose game is out of range counts
        // as not sequential and keeps its angle menu.
        const bool sequentialGame = game >= 0 && game < int(state_.games.size()) && state_.games[size_t(game)].isSequential;
        VideoFileRow::Wiring wiring;
        wiring.showGameAssignment = showGames;
        wiring.showAngleAssignment = !sequentialGame;
        wiring.angleAssignment = i < state_.angleAssignments.size() ? state_.angleAssignments[i] : "";
        wiring.gameAssignment = game;
        WizardState* s = &state_;
        // The index is the row's place when it was built, so it is checked again before writing.
        // The notice goes out either way.
        wiring.setAngle = [s, i](const std::string& key) {
            if (i < s->angleAssignments.size()) s->angleAssignments[i] = key;
            s->notify();
        };
        wiring.setGame = [s, i](int g) { s->assignVideo(int(i), g); };
        // Removal is queued until the row's own event is over. It goes by id, since the video's
        // place in the list may have changed by then.
        wiring.onRemove = [s, id = state_.importedVideos[i].id] {
            QMetaObject::invokeMethod(s, [s, id] { s->removeVideo(id); }, Qt::QueuedConnection);
        };
        auto* row = new VideoFileRow(state_.importedVideos[i], state_.games, std::move(wiring), list_);
        row->setAcceptDrops(true);
        // The filter sees a row's mouse and drag events before the row does, which is how the
        // section handles reordering without the row knowing.
        row->installEventFilter(this);
        rowsColumn_->addWidget(row);
    }
    list_->setVisible(!state_.importedVideos.empty());
}

// Reads the layout and not the children of list_, because replaced rows remain children until they
// are deleted. The result follows the order on screen.
QList<VideoFileRow*> VideoAssignmentSection::rows() const {
    QList<VideoFileRow*> shown;
    for (int i = 0; i < rowsColumn_->count(); ++i)
        if (auto* row = qobject_cast<VideoFileRow*>(rowsColumn_->itemAt(i)->widget())) shown.push_back(row);
    return shown;
}

// Moves the dragged video to the place of the row the pointer has entered, so the order changes
// during the drag and not at the drop.
void VideoAssignmentSection::dragEnteredRow(int targetIndex) {
    if (!draggingVideoId_) return;
    const auto it = std::ranges::find(state_.importedVideos, *draggingVideoId_, &VideoFile::id);
    if (it == state_.importedVideos.end()) return;
    const int from = int(it - state_.importedVideos.begin());
    // After a move the dragged video's new row may lie under the pointer; entering it must not
    // start another move.
    if (from == targetIndex) return;
    // The rows are rebuilt once the event that brought the pointer here has been delivered.
    QMetaObject::invokeMethod(
        this, [this, id = *draggingVideoId_, targetIndex] {
            // The position is looked up again, as the list may have changed since the call was
            // queued. A video removed meanwhile is skipped.
            const auto at = std::ranges::find(state_.importedVideos, id, &VideoFile::id);
            if (at != state_.importedVideos.end()) state_.moveVideo(int(at - state_.importedVideos.begin()), targetIndex);
        },
        Qt::QueuedConnection);
}

// Turns mouse events on a row into a drag, and drags over rows into moves. Returning true keeps an
// event from the row; a case that breaks passes it on, so ordinary clicks still work.
bool VideoAssignmentSection::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<VideoFileRow*>(watched);
    if (!row) return QWidget::eventFilter(watched, event);
    // A row's drag carries text and no URLs, while dragged files carry URLs. The text only marks
    // the kind of drag; draggingVideoId_ says which video moves.
    const auto isOurs = [](const QMimeData* data) { return data->hasText() && !data->hasUrls(); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // The distance is across plus down: with a start distance of 10, a move of 6 and 5 counts
        // as 11 and begins a drag, so a slightly shaky click does not.
        if (!(move->buttons() & Qt::LeftButton) ||
            (move->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            break;
        // Further moves may arrive before the queued drag begins; they are swallowed so that one
        // gesture does not queue a second drag.
        if (draggingVideoId() == row->videoId()) return true;
        startDragging(row->videoId());
        // Taken now, while the row surely exists. Rows narrower than 320 keep their width, and
        // wider ones are scaled down to it.
        const QPixmap picture = row->grab().scaledToWidth(std::min(row->width(), 320), Qt::SmoothTransformation);
        // The drag runs outside the row's own event: the live reorder rebuilds the rows under it.
        QMetaObject::invokeMethod(
            this, [this, id = row->videoId(), picture] {
                auto* drag = new QDrag(this);
                auto* data = new QMimeData;
                data->setText(QString::fromStdString(id));
                drag->setMimeData(data);
                drag->setPixmap(picture);
                // Does not return until the drag has ended, while rows are entered and rebuilt.
                // The drag therefore belongs to the section and not to a row.
                drag->exec(Qt::MoveAction);
                draggingVideoId_.reset(); // a drag that ended elsewhere moves nothing more
            },
            Qt::QueuedConnection);
        return true;
    }
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!isOurs(enter->mimeData())) break; // files go to the section's drop zone
        enter->acceptProposedAction();
        // The row's place is read from the present layout, which may differ from the one it had
        // when the drag began.
        dragEnteredRow(int(rows().indexOf(row)));
        return true;
    }
    case QEvent::DragMove: {
        auto* over = static_cast<QDragMoveEvent*>(event);
        if (!isOurs(over->mimeData())) break;
        over->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!isOurs(drop->mimeData())) break;
        // The order already changed while the pointer passed over the rows.
        droppedOnRow();
        drop->acceptProposedAction();
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Only the presence of URLs is tested here; which of them are usable videos is decided at the
// drop. A row's own drag has none and is left alone.
void VideoAssignmentSection::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    setHighlighted(true);
    event->acceptProposedAction();
}

void VideoAssignmentSection::dragLeaveEvent(QDragLeaveEvent*) { setHighlighted(false); }

void VideoAssignmentSection::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight has to be cleared here too.
    setHighlighted(false);
    std::vector<std::filesystem::path> files;
    // Web links and files of other kinds are left out without a message: of three items, one a
    // link and one not a video, a single file is added.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && isVideoFile(url.toLocalFile().toStdString()))
            files.emplace_back(url.toLocalFile().toStdString());
    if (!files.empty()) state_.addVideos(files);
    event->acceptProposedAction();
}

} // namespace vantorel
