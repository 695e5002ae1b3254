/*
 * Holds the data and the drawing of the roster's lists, plus the placeholder for an empty one.
 * Each model takes its content whole in one setter, resets its views and answers data() from its
 * own members. Next to the standard Qt roles it serves private ones for things that are not plain
 * text, such as the dot colour, the selection and the clip count. The delegates draw from these
 * roles alone, without reaching into the models' members, so a role and its use in paint() must
 * change together.
 */
#include "screens/roster/RosterRows.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Start above Qt::UserRole to keep clear of Qt's own roles. They must stay distinct, as both
// models tell their answers apart by these numbers.
constexpr int kRosterIdRole = Qt::UserRole + 1;
constexpr int kRosterDotRole = Qt::UserRole + 2;
constexpr int kRosterCountRole = Qt::UserRole + 3;
constexpr int kRosterSelectedRole = Qt::UserRole + 4;
constexpr int kRosterClipsRole = Qt::UserRole + 5;
// Shown in a cell for a value the player does not have.
const QString kRosterMissing = QStringLiteral("\u2014");

} // namespace

// The stretches before and after the labels share the spare height and so keep the group centred
// vertically. The labels stay blank until setContent() is called.
EmptyStateView::EmptyStateView(QWidget* parent) : QWidget(parent) {
    const auto theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch();
    icon_ = new QLabel(this);
    title_ = new QLabel(this);
    subtitle_ = new QLabel(this);
    title_->setFont(scaledSystemFont(16, QFont::DemiBold));
    subtitle_->setFont(scaledSystemFont(13));
    for (auto* label : {icon_, title_, subtitle_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.tertiaryText.name()));
        column->addWidget(label);
    }
    column->addStretch();
}

// Takes translation keys and stores the translated text, so title() returns the wording in the
// user's language and not the key. The icon is rendered for the screen's pixel ratio at the time
// of the call.
void EmptyStateView::setContent(const QString& icon, const char* titleKey, const char* subtitleKey) {
    icon_->setPixmap(Symbols::tinted(icon, 48, ThemeColors::current().tertiaryText, devicePixelRatioF()));
    title_->setText(localized(titleKey));
    subtitle_->setText(localized(subtitleKey));
}

QString EmptyStateView::title() const { return title_->text(); }

// The swap has to lie between the two reset calls: rows may differ in number and order, and the
// views must drop the indexes they hold.
void SidebarRowsModel::setRows(std::vector<SidebarRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int SidebarRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return row.name;
    case kRosterIdRole: return QString::fromStdString(row.id);
    case kRosterDotRole: return row.dot;
    case kRosterCountRole: return row.count;
    case kRosterSelectedRole: return row.selected;
    default: return {};
    }
}

// Draws the row completely by itself without the base class, so the view's own selection or hover
// state in option has no effect.
void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto theme = ThemeColors::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Trims one unit at the top and bottom, so a 30 high row gets a 28 high highlight and
    // neighbours stay apart.
    const QRectF rect = QRectF(option.rect).adjusted(0, 1, 0, -1);
    if (index.data(kRosterSelectedRole).toBool()) {
        QColor fill = theme.secondaryBorder;
        fill.setAlphaF(0.5);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect, 6, 6);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(kRosterDotRole).value<QColor>());
    // Half of 9 is 4.5, which centres the dot on the row. It ends 15 from the left edge, clear of
    // the name at 24.
    painter->drawEllipse(QRectF(rect.left() + 6, rect.center().y() - 4.5, 9, 9));
    painter->setPen(theme.primaryText);
    // The font must be set before the name is elided, since fontMetrics() measures with the
    // painter's current font.
    painter->setFont(scaledSystemFont(13));
    // Keeps 50 free at the right for the count. In a 200 wide row the name gets 200 - 24 - 50 =
    // 126 and is cut with an ellipsis beyond that.
    const QRectF text = rect.adjusted(24, 0, -50, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(text.width())));
    painter->setPen(theme.tertiaryText);
    painter->setFont(scaledSystemFont(11));
    painter->drawText(rect.adjusted(0, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight, index.data(kRosterCountRole).toString());
    painter->restore();
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {200, 30}; }

// Players, counts and selection change within one reset, so a view cannot read new players with
// old counts. The selection belongs here too, because it alters the notes column and its title.
void RosterPlayersModel::setPlayers(std::vector<PlayerInfo> players, std::map<std::string, int> clipCounts,
                                    std::optional<std::string> selectedId) {
    beginResetModel();
    players_ = std::move(players);
    clipCounts_ = std::move(clipCounts);
    selectedId_ = std::move(selectedId);
    endResetModel();
}

// Null for a row out of range, including the -1 of an invalid index; data() and clipCount() lean
// on this. The pointer leads into players_ and holds only until the next setPlayers().
const PlayerInfo* RosterPlayersModel::player(int row) const {
    return row >= 0 && row < rowCount() ? &players_[static_cast<size_t>(row)] : nullptr;
}

// Gives 0 for a row that does not exist as well as for a player without an entry in the counts.
int RosterPlayersModel::clipCount(int row) const {
    const auto* p = player(row);
    if (!p) return 0;
    const auto found = clipCounts_.find(p->id);
    return found == clipCounts_.end() ? 0 : found->second;
}

int RosterPlayersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(players_.size());
}

int RosterPlayersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

// Static, with the clip count passed in, so the text depends on the arguments and not on the
// model's state. The blanking of notes during editing is therefore left to data().
QString RosterPlayersModel::cellText(const PlayerInfo& player, int column, int clips) {
    switch (column) {
    case name: return QString::fromStdString(player.name);
    case number: return player.jerseyNumber ? QString::number(*player.jerseyNumber) : kRosterMissing;
    case position: return QString::fromStdString(player.positionCodeText());
    case size: {
        const auto text = player.heightWeightText();
        return text.empty() ? kRosterMissing : QString::fromStdString(text);
    }
    case nationality: return player.nationality ? QString::fromStdString(*player.nationality) : kRosterMissing;
    case notes: {
        if (!player.notes || player.notes->empty()) return kRosterMissing;
        const QString all = QString::fromStdString(*player.notes);
        // Text of exactly kNotesPreview characters stays whole; one character more and it is cut
        // to that length with three dots added.
        return all.size() > kNotesPreview ? all.left(kNotesPreview) + QStringLiteral("...") : all;
    }
    case linked: return QString::number(clips);
    // Empty without clips, matching the delegate, which draws no capsule then.
    case exportClips: return clips > 0 ? localized("Export") : QString();
    default: return {};
    }
}

QVariant RosterPlayersModel::data(const QModelIndex& index, int role) const {
    const auto* p = player(index.row());
    if (!p) return {};
    const auto theme = ThemeColors::current();
    switch (role) {
    case Qt::DisplayRole:
        // While the editor is open the notes give way to empty space.
        if (index.column() == notes && selectedId_) return QString();
        return cellText(*p, index.column(), clipCount(index.row()));
    case Qt::TextAlignmentRole:
        return index.column() == name || index.column() == notes ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                 : int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        // The same test that makes cellText() show the dash, so the placeholder is dimmed and real
        // notes are not.
        if (index.column() == notes && (!p->notes || p->notes->empty())) return theme.tertiaryText;
        return theme.primaryText;
    case Qt::FontRole: return index.column() == size ? scaledSystemFont(12) : scaledSystemFont(13);
    case Qt::ToolTipRole:
        if (index.column() == exportClips && clipCount(index.row()) > 0)
            return localized("Quick Export Clips (%lld)", {static_cast<long long>(clipCount(index.row()))});
        return {};
    case kRosterSelectedRole: return selectedId_ && *selectedId_ == p->id;
    case kRosterClipsRole: return clipCount(index.row());
    case kRosterDotRole:
        // An invalid QVariant means no colour was given; paint() checks for that and leaves the
        // dot out.
        return p->colorIndicator ? QVariant(HexColor::color(QString::fromStdString(*p->colorIndicator))) : QVariant();
    default: return {};
    }
}

QVariant RosterPlayersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Each title stands over its column's text: the name and the notes at the left, the rest centred.
    if (role == Qt::TextAlignmentRole)
        return section == name || section == notes ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case name: return localized("Player Name");
    case number: return QStringLiteral("#");
    case position: return localized("Position");
    case size: return localized("Height / Weight");
    case nationality: return localized("Nationality");
    // Goes blank together with the cells below it while a player is selected.
    case notes: return selectedId_ ? QString() : localized("Notes");
    case linked: return localized("Linked");
    default: return QString();
    }
}

// Draws one cell in one of three ways: dot, icon and number for linked clips, a capsule for
// export, and plain text for the other columns.
void RosterPlayerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto theme = ThemeColors::current();
    painter->save();
    // Each cell fills its whole rectangle, without the trimming used in the sidebar, so the
    // highlight runs through the row unbroken.
    if (index.data(kRosterSelectedRole).toBool()) {
        QColor fill = theme.secondaryBorder;
        fill.setAlphaF(0.5);
        painter->fillRect(option.rect, fill);
    }
    const int clips = index.data(kRosterClipsRole).toInt();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.column() == RosterPlayersModel::linked) {
        const QColor tone = clips < 1 ? theme.tertiaryText : theme.accent;
        QRect area = option.rect;
        // With the cell's centre at 100 the dot starts at 78, the icon at 90 and the number at
        // 106.
        int x = area.center().x() - 22;
        if (const auto dot = index.data(kRosterDotRole); dot.isValid()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(dot.value<QColor>());
            painter->drawEllipse(QRectF(x, area.center().y() - 4, 8, 8));
        }
        // Advances with or without a dot, which keeps icons and numbers aligned from row to row.
        x += 12;
        painter->drawPixmap(x, area.center().y() - 6, Symbols::tinted(QStringLiteral("video.fill"), 12, tone, 1.0));
        painter->setPen(tone);
        painter->setFont(scaledSystemFont(12));
        painter->drawText(QRect(x + 16, area.top(), 30, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          QString::number(clips));
    } else if (index.column() == RosterPlayersModel::exportClips) {
        if (clips >= 1) {
            QRectF capsule(0, 0, 70, 22);
            capsule.moveCenter(QRectF(option.rect).center());
            QColor fill = theme.accent;
            fill.setAlphaF(0.14);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            // A radius of 11, half the height of 22, makes the ends fully round.
            painter->drawRoundedRect(capsule, 11, 11);
            painter->setPen(theme.accent);
            painter->setFont(scaledSystemFont(11, QFont::Medium));
            painter->drawText(capsule, Qt::AlignCenter, index.data().toString());
        }
    } else {
        // Colour, font and alignment come from the model here, so changes to them for these
        // columns belong in data(). The font again has to precede the eliding.
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        painter->setFont(index.data(Qt::FontRole).value<QFont>());
        const QRect text = option.rect.adjusted(8, 0, -8, 0);
        painter->drawText(text, index.data(Qt::TextAlignmentRole).toInt(),
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
    painter->restore();
}

} // namespace vantorel
