/*
 * Shows the project's playlists with their clips, and the tagged moments of one game, as a flat
 * list in which a click opens a clip for annotation. Loading and showing are separate steps: the
 * reloads fill the clips per playlist and the moments, and a rebuild then turns these and the open
 * sections into model rows. Each clip row in the model carries an index into a parallel vector of
 * clip entries, which both the painting and the click handler use, so model and vector have to be
 * refilled together. Highlight and drawing counts are read while painting, so a change in them
 * needs a repaint rather than a rebuild.
 */
#include "screens/annotation/AnnotationClipsPanel.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/playlist/PlaylistStore.h"
#include "engines/tagging/MomentStore.h"
#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "state/AnnotationSession.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/SegmentedChoice.h"
#include "ui/ThemeColors.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace AnnotationClipsRules {

// The game's name leads when one is given, as in "label · start–end"; without it the line is the
// time range alone.
std::string metaLine(const AnnotationClipFocus& focus, const std::optional<std::string>& gameLabel) {
    const std::string range = TimeFormat::clock(focus.startMs) + "–" + TimeFormat::clock(focus.endMs);
    return gameLabel ? *gameLabel + " · " + range : range;
}

// The count picks between two separate translation keys, and is then filled in for %lld. Any
// number but 1 takes the plural, zero included.
std::string drawingTip(int count, const std::optional<std::string>& locale) {
    return AppLanguage::string(count == 1 ? "%lld drawing on this clip" : "%lld drawings on this clip", locale,
                               {static_cast<long long>(count)})
        .toStdString();
}

} // namespace AnnotationClipsRules

namespace {

// The kind decides which other roles a row carries: a section has an id, a count and an open flag,
// a clip row has its index and meta line, and titles and empty notes have just their text.
// Numbering starts above Qt::UserRole to keep clear of Qt's own roles.
enum ClipsRole { clipsKindRole = Qt::UserRole + 1, clipsIdRole, clipsRowRole, clipsCountRole, clipsOpenRole, clipsMetaRole, clipsPositionRole };
enum RowKind { clipsCardTitle, clipsSection, clipsClipRow, clipsEmptyRow };

// Paints the rows of the clips list: card titles, section headers with their counts, the
// clip rows with their place, meta line and drawing count, and the empty notes.
class ClipsDelegate : public QStyledItemDelegate {
public:
    // Holds references, not copies: after a rebuild the next paint reads the new rows without the
    // delegate being told. The rows, the navigation state and the manager must therefore stay
    // alive for as long as the view may paint.
    ClipsDelegate(const std::vector<AnnotationClipFocus>& rows,
                  const NavigationState& navigation, const AnnotationManager& manager, QObject* parent)
        : QStyledItemDelegate(parent), rows_(rows), navigation_(navigation), manager_(manager) {}

    // Heights differ by kind, which is why the view has uniform row heights switched off. The clip
    // row's 44 pixels are what the two text lines in paint are laid out for.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        switch (index.data(clipsKindRole).toInt()) {
        case clipsCardTitle: return {200, 26};
        case clipsSection: return {200, 24};
        case clipsClipRow: return {200, 44};
        default: return {200, 22};
        }
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeColors theme = ThemeColors::current();
        const QRect r = option.rect;
        // The view uses one painter for many rows, so font, pen, brush and render hint are put
        // back at the end of each.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const int kind = index.data(clipsKindRole).toInt();
        const QString text = index.data(Qt::DisplayRole).toString();
        if (kind == clipsCardTitle) {
            QFont f = scaledSystemFont(9, QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
            p->setFont(f);
            p->setPen(theme.quaternaryText);
            p->drawText(r.adjusted(4, 8, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else if (kind == clipsSection) {
            p->setFont(scaledSystemFont(9, QFont::DemiBold));
            p->setPen(theme.tertiaryText);
            p->drawText(QRect(r.left(), r.top(), 14, r.height()), Qt::AlignCenter,
                        index.data(clipsOpenRole).toBool() ? QStringLiteral("▾") : QStringLiteral("▸"));
            p->setFont(scaledSystemFont(11, QFont::DemiBold));
            p->setPen(theme.primaryText);
            // The name starts 18 pixels in, past the arrow's 14, and leaves 40 at the right for
            // the count. It is elided to the width less 60, slightly under the box's width less
            // 58, so it is shortened before it can be clipped.
            p->drawText(r.adjusted(18, 0, -40, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 60));
            p->setFont(scaledSystemFont(10, QFont::Medium));
            p->setPen(theme.quaternaryText);
            p->drawText(r.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, index.data(clipsCountRole).toString());
        } else if (kind == clipsClipRow) {
            const int row = index.data(clipsRowRole).toInt();
            // The index was stored when the row was built. It holds as long as the vector and the
            // model come from the same rebuild; at() throws on an index past the end instead of
            // reading stray memory.
            const AnnotationClipFocus& focus = rows_.at(static_cast<size_t>(row));
            const bool current = focus.isSameEntry(navigation_.annotationClip());
            QRectF card = QRectF(r).adjusted(12, 2, -2, -2);
            QColor back = current ? theme.accent : theme.primaryBackground;
            if (current) back.setAlphaF(0.15f);
            p->setPen(Qt::NoPen);
            p->setBrush(back);
            p->drawRoundedRect(card, 6, 6);
            double x = card.left() + 8;
            // Entries from a playlist show their place in it in a 16 pixel column, and the title
            // moves right by that plus a gap of 6. Moments have no place, so their title starts at
            // the card's edge padding.
            if (focus.playlist) {
                p->setFont(scaledSystemFont(10, QFont::DemiBold));
                p->setPen(theme.tertiaryText);
                p->drawText(QRectF(x, card.top(), 16, card.height()), Qt::AlignRight | Qt::AlignVCenter,
                            QString::number(focus.playlist->position));
                x += 22;
            }
            // Counted afresh on each paint, so a repaint is enough to show a drawing added or
            // removed. A count above zero reserves 40 pixels at the right, otherwise 8 remain as
            // padding, and both text lines end at that limit.
            const int count = focus.drawingCount(manager_.annotations());
            const double right = card.right() - (count > 0 ? 40 : 8);
            p->setFont(scaledSystemFont(11, current ? QFont::DemiBold : QFont::Medium));
            p->setPen(current ? theme.accent : theme.primaryText);
            // In a 44 pixel row the card is 40 high, so the title takes pixels 4 to 22 of it. The
            // second line starts 2 below the centre, at 22, and the two meet without overlapping.
            const QRectF titleBox(x, card.top() + 4, right - x, card.height() / 2 - 2);
            p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(QString::fromStdString(focus.title), Qt::ElideRight, static_cast<int>(titleBox.width())));
            double mx = x;
            if (focus.momentBadge) {
                p->setFont(scaledSystemFont(8, QFont::DemiBold));
                const QString badge = QString::fromStdString(focus.momentBadge->text);
                // The extra 16 pixels are 10 before the text, where the dot sits, and 6 after it.
                // A text 24 wide gives a pill of 40, and the meta line then starts 44 further
                // right.
                const double bw = p->fontMetrics().horizontalAdvance(badge) + 16;
                const QRectF pill(mx, card.center().y() + 3, bw, 14);
                // The stored colour has to come without its leading "#", which is added here for
                // QColor to parse.
                QColor tint(QStringLiteral("#") + QString::fromStdString(focus.momentBadge->colorHex));
                QColor fill = tint;
                fill.setAlphaF(0.2f);
                p->setPen(Qt::NoPen);
                p->setBrush(fill);
                p->drawRoundedRect(pill, 7, 7);
                p->setBrush(tint);
                p->drawEllipse(QPointF(pill.left() + 6, pill.center().y()), 2.5, 2.5);
                p->setPen(theme.primaryText);
                p->drawText(pill.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badge);
                mx += bw + 4;
            }
            p->setFont(scaledSystemFont(9, QFont::Medium));
            p->setPen(theme.quaternaryText);
            p->drawText(QRectF(mx, card.center().y() + 2, right - mx, 16), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data(clipsMetaRole).toString());
            if (count > 0) {
                p->setFont(scaledSystemFont(9, QFont::DemiBold));
                p->setPen(theme.accent);
                p->drawText(QRectF(right, card.top(), card.right() - right - 6, card.height()), Qt::AlignRight | Qt::AlignVCenter,
                            QStringLiteral("✎ %1").arg(count));
            }
        } else {
            p->setFont(scaledSystemFont(11));
            p->setPen(theme.quaternaryText);
            p->drawText(r.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        p->restore();
    }

private:
    const std::vector<AnnotationClipFocus>& rows_;
    const NavigationState& navigation_;
    const AnnotationManager& manager_;
};

} // namespace

// Joins the two-tab control to a getter and a setter supplied by the owner, so the chosen tab
// lives outside this widget. Tabs travel as integers through QVariant, and the labels rely on 0
// being the Tools tab and 1 the Clips tab; reordering the enum would swap what the labels select.
AnnotationRightTabPicker::AnnotationRightTabPicker(std::function<AnnotationRightTab()> get,
                                                   std::function<void(AnnotationRightTab)> set, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 0);
    tabs_ = new PillTabs({QVariant(0), QVariant(1)},
                         Binding<QVariant>{[get] { return QVariant(static_cast<int>(get())); },
                                           [set](QVariant v) { set(static_cast<AnnotationRightTab>(v.toInt())); }},
                         [](const QVariant& v) {
                             return AppLanguage::string(v.toInt() == 0 ? "Tools" : "Clips");
                         },
                         nullptr, this);
    row->addWidget(tabs_);
}

// Builds the view and its connections but loads nothing; the first load comes with the show event.
// The playlist manager may be null, and the playlists are then read from the store. Navigation,
// context and manager are kept by reference and must outlive the panel.
AnnotationClipsPanel::AnnotationClipsPanel(NavigationState& navigation, ProjectContext& context,
                                           AnnotationManager& manager, PlaylistManager* playlists, QWidget* parent)
    : QWidget(parent), navigation_(navigation), context_(context), manager_(manager), playlists_(playlists) {
    setObjectName(QStringLiteral("annotationClipsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    model_ = new QStandardItemModel(this);
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("annotationClipsList"));
    view_->setModel(model_);
    view_->setHeaderHidden(true);
    view_->setRootIsDecorated(false);
    view_->setIndentation(0);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setUniformRowHeights(false);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
    view_->setItemDelegate(new ClipsDelegate(rows_, navigation_, manager_, view_));
    column->addWidget(view_);
    connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const int kind = index.data(clipsKindRole).toInt();
        if (kind == clipsSection) {
            const QString id = index.data(clipsIdRole).toString();
            // An empty id marks the moments section, which belongs to no playlist; any other id
            // names the playlist to open or close.
            if (id.isEmpty()) toggleMoments();
            else togglePlaylist(id.toStdString());
        } else if (kind == clipsClipRow) {
            annotate(rows_.at(static_cast<size_t>(index.data(clipsRowRole).toInt())));
        }
    });
    // A repaint is enough here because the delegate counts drawings as it paints. The overload is
    // named because QWidget::update has several.
    connect(&manager_, &AnnotationManager::annotationsChanged, view_->viewport(), qOverload<>(&QWidget::update));
    // The clip being annotated decides which game's moments are listed, so a new clip may bring a
    // new set. The repaint then moves the highlight, which the delegate reads from navigation.
    connect(&navigation_, &NavigationState::annotationClipChanged, this, [this] {
        reloadMoments();
        view_->viewport()->update();
    });
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &AnnotationClipsPanel::reloadAll);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &AnnotationClipsPanel::reloadMoments);
    connect(&navigation_, &NavigationState::refreshRequested, this, &AnnotationClipsPanel::reloadAll);
    // A changed playlist may hold other clips, so the open ones are read again and not just
    // redrawn.
    if (playlists_) connect(playlists_, &SessionObject::changed, this, &AnnotationClipsPanel::reloadOpenPlaylists);
}

// Reads everything anew each time the panel is shown, which also serves as its first load.
void AnnotationClipsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadAll();
}

// The clip being annotated takes precedence over the current game, so the moments listed belong to
// the game on screen even when navigation's current game is another. With neither there is no
// game, and the moments list stays empty.
std::optional<std::string> AnnotationClipsPanel::gameId() const {
    if (const auto& focus = navigation_.annotationClip()) return focus->gameId;
    return navigation_.currentGameId();
}

// The manager's list is preferred when there is one, so the panel agrees with it; otherwise each
// call reads the store. No manager and no open project gives an empty list.
std::vector<Playlist> AnnotationClipsPanel::playlistList() const {
    if (playlists_) return playlists_->playlists.get();
    if (const auto& project = navigation_.currentProject()) return context_.playlistStore().getPlaylists(project->id);
    return {};
}

std::string AnnotationClipsPanel::gameLabel(const std::string& id) const {
    for (const Game& game : navigation_.projectGames())
        if (game.id == id) return game.displayName();
    // Stands in for an id that is not among the project's games, so that a row still gets a label.
    return "Game";
}

void AnnotationClipsPanel::reloadAll() {
    // The manager has to load first, because the step after this one takes its playlists from the
    // manager.
    if (const auto& project = navigation_.currentProject(); project && playlists_) playlists_->loadPlaylists(project->id);
    reloadOpenPlaylists();
    reloadMoments();
}

// Drops the clips of closed playlists too, so those are read again when next opened instead of
// showing old contents. Going through the current list passes over open ids whose playlist is
// gone. The cache lasts for this one pass: two open playlists with clips from the same game read
// its moments once.
void AnnotationClipsPanel::reloadOpenPlaylists() {
    clipsByPlaylist_.clear();
    std::map<std::string, std::vector<Moment>> cache;
    const auto list = playlistList();
    for (const Playlist& p : list)
        if (openPlaylists_.contains(p.id)) loadClips(list, p.id, &cache);
    rebuild();
}

// Fills the entry for one playlist and leaves the rebuild to the caller. An unknown id returns
// without making an entry. The cache may be null, in which case each request for a game's moments
// goes to the store.
void AnnotationClipsPanel::loadClips(const std::vector<Playlist>& playlists, const std::string& playlistId,
                                     std::map<std::string, std::vector<Moment>>* cache) {
    const auto it = std::ranges::find(playlists, playlistId, &Playlist::id);
    if (it == playlists.end()) return;
    ++playlistReads_;
    clipsByPlaylist_[playlistId] = AnnotationClipFocus::focuses(
        *it, AnnotationClipFocus::playlistItems(*it, context_.database()), [this, cache](const std::string& game) {
            if (!cache) return context_.momentStore().getMoments(game);
            auto found = cache->find(game);
            // The store is read only on a miss, and the result is kept for the next clip or
            // playlist that asks for the same game.
            if (found == cache->end()) found = cache->emplace(game, context_.momentStore().getMoments(game)).first;
            return found->second;
        });
}

void AnnotationClipsPanel::reloadMoments() {
    const auto game = gameId();
    // Without a game the old moments are cleared, not kept, so the rebuild cannot show those of a
    // game that was left.
    moments_ = game ? AnnotationClipFocus::momentFocuses(*game, context_.database()) : std::vector<AnnotationClipFocus>{};
    rebuild();
}

void AnnotationClipsPanel::togglePlaylist(const std::string& playlistId) {
    // erase does both jobs: it closes an open playlist and returns 1, or returns 0 when the
    // playlist was closed and should now open. Clips already loaded stay in the map after closing,
    // so opening again before the next reload needs no read.
    if (openPlaylists_.erase(playlistId) == 0) {
        openPlaylists_.insert(playlistId);
        if (!clipsByPlaylist_.contains(playlistId)) loadClips(playlistList(), playlistId, nullptr);
    }
    rebuild();
}

void AnnotationClipsPanel::toggleMoments() {
    // No load is needed: the moments are kept up to date even while the section is closed, since
    // its header shows their number.
    momentsOpen_ = !momentsOpen_;
    rebuild();
}

// Navigation waits until the event loop runs again, after the click has been handled. The entry
// passed in is an element of the row vector, and a change of annotated clip rebuilds that vector,
// so the timer captures a copy; a reference could dangle. With navigation as the timer's context,
// the call is dropped if that object goes first.
void AnnotationClipsPanel::annotate(const AnnotationClipFocus& focus) {
    QPointer<NavigationState> navigation(&navigation_);
    QTimer::singleShot(0, &navigation_, [navigation, focus] {
        if (navigation) navigation->navigate(AppScreen::annotation, focus);
    });
}

// Makes the whole list again from what is already loaded, without reading any clips or moments.
// Whatever changes the open sections, the loaded clips or the moments has to call this afterwards.
void AnnotationClipsPanel::rebuild() {
    rows_.clear();
    model_->clear();
    const auto add = [this](int kind, const QString& text) {
        auto* item = new QStandardItem(text);
        // Set before the row joins the model, so a view that asks about the row on insertion
        // already finds its kind.
        item->setData(kind, clipsKindRole);
        model_->appendRow(item);
        return item;
    };
    const auto addRow = [&](const AnnotationClipFocus& focus, const std::optional<std::string>& game) {
        auto* item = add(clipsClipRow, QString::fromStdString(focus.title));
        // The size before the push is the index this entry is about to get: the first clip row
        // stores 0, the second 1. Titles, sections and notes are not counted, so the index differs
        // from the model's row number.
        item->setData(static_cast<int>(rows_.size()), clipsRowRole);
        item->setData(QString::fromStdString(AnnotationClipsRules::metaLine(focus, game)), clipsMetaRole);
        const int count = focus.drawingCount(manager_.annotations());
        if (count > 0) item->setToolTip(QString::fromStdString(AnnotationClipsRules::drawingTip(count)));
        rows_.push_back(focus);
    };
    add(clipsCardTitle, AppLanguage::string("PLAYLISTS"));
    const auto list = playlistList();
    if (list.empty()) add(clipsEmptyRow, AppLanguage::string("No playlists yet"));
    for (const Playlist& p : list) {
        auto* head = add(clipsSection, QString::fromStdString(p.name));
        head->setData(QString::fromStdString(p.id), clipsIdRole);
        // Taken from the playlist's own id list, so a closed playlist shows its count without its
        // clips being loaded.
        head->setData(QString::number(p.clipIds.size()), clipsCountRole);
        const bool open = openPlaylists_.contains(p.id);
        head->setData(open, clipsOpenRole);
        if (!open) continue;
        const auto found = clipsByPlaylist_.find(p.id);
        // A playlist with no loaded entry and one loaded without clips get the same note.
        if (found == clipsByPlaylist_.end() || found->second.empty()) {
            add(clipsEmptyRow, AppLanguage::string("No clips"));
            continue;
        }
        // Game names appear when the playlist's clips span more than one game; within a single
        // game they would repeat the same label on each row.
        const bool several = AnnotationClipFocus::spansSeveralGames(found->second);
        for (const auto& focus : found->second)
            addRow(focus, several ? std::optional(gameLabel(focus.gameId)) : std::nullopt);
    }
    add(clipsCardTitle, AppLanguage::string("MOMENTS · THIS GAME"));
    auto* head = add(clipsSection, AppLanguage::string("Tagged moments"));
    // The click handler recognises this section by its empty id.
    head->setData(QString(), clipsIdRole);
    head->setData(QString::number(moments_.size()), clipsCountRole);
    head->setData(momentsOpen_, clipsOpenRole);
    if (momentsOpen_) {
        if (moments_.empty()) add(clipsEmptyRow, AppLanguage::string("No moments tagged"));
        // No game label is passed, since these moments all come from the one game the title refers
        // to.
        for (const auto& focus : moments_) addRow(focus, std::nullopt);
    }
}

} // namespace vantorel
