/*
 * Paints a dark translucent bar with a clip's facts and notes, and derives the badges and text
 * lines that describe the clip elsewhere. Painting asks lines() and notes() for the text, and
 * lines() takes its rows from layerRows(). The column list and the detail lines read the clip's
 * layer facts directly through factEntries() instead. The static functions work from their
 * arguments alone, while the widget paints from its own copies of the clip and configuration, set
 * at construction.
 */
#include "screens/playbook/PlaybookClipOverlay.h"

#include <algorithm>
#include <set>

#include <QPainter>

#include "engines/playbook/PlaybookExportItems.h"
#include "records/OverlayLines.h"
#include "ui/ScaledFont.h"

namespace vantorel {

namespace {

constexpr const char* kGameColumn = "Game";
constexpr const char* kTagsColumn = "Tags";

std::string joinedWithCommas(const std::vector<std::string>& parts) {
    std::string joined;
    // The separator depends on the text so far, so empty parts at the front leave no stray comma:
    // {"", "A"} gives "A".
    for (const auto& part : parts) joined += (joined.empty() ? "" : ", ") + part;
    return joined;
}

std::vector<OverlayLines::Entry> factEntries(const PlaylistFileManifest::ClipInfo& clip) {
    std::vector<OverlayLines::Entry> entries;
    // Both the facts and their layers may be absent; the result is then empty.
    if (clip.facts && clip.facts->layers)
        for (const auto& fact : *clip.facts->layers) entries.push_back({fact.column, fact.value});
    return entries;
}

} // namespace

PlaybookClipOverlay::PlaybookClipOverlay(PlaylistFileManifest::ClipInfo clip, OverlayConfig config, QWidget* parent)
    : QWidget(parent), clip_(std::move(clip)), config_(std::move(config)) {
    // Clicks pass through to the widget beneath the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps Qt from filling the area outside the bar, which would hide the video.
    setAttribute(Qt::WA_NoSystemBackground);
}

std::vector<PlaybookClipOverlay::LayerRow> PlaybookClipOverlay::layerRows(const PlaylistFileManifest::ClipInfo& clip) {
    // The same rows feed the overlay text of the playbook's movie export.
    std::vector<LayerRow> rows;
    for (const auto& entry : PlaybookExportItems::clipOverlayEntries(clip)) rows.emplace_back(entry.group, entry.text);
    return rows;
}

std::vector<std::string> PlaybookClipOverlay::availableLayerTypes(const std::vector<PlaylistFileManifest::ClipInfo>& clips) {
    std::set<std::string> columns;
    for (const auto& clip : clips)
        for (const auto& entry : factEntries(clip)) columns.insert(entry.group);
    // The two fixed columns are taken out of the set and put in front, so they appear once each,
    // even when no clip has them. Layer columns Shot, Game and Defense give Game, Tags, Defense,
    // Shot.
    columns.erase(kGameColumn);
    columns.erase(kTagsColumn);
    std::vector<std::string> types{kGameColumn, kTagsColumn};
    types.insert(types.end(), columns.begin(), columns.end());
    return types;
}

std::vector<std::string> PlaybookClipOverlay::lines(const PlaylistFileManifest::ClipInfo& clip, const OverlayConfig& config) {
    std::vector<OverlayLines::Entry> entries;
    for (const auto& [column, value] : layerRows(clip)) entries.push_back({column, value});
    return OverlayLines::lines(clip.title, entries, config);
}

std::string PlaybookClipOverlay::notes(const PlaylistFileManifest::ClipInfo& clip, const OverlayConfig& config) {
    // An empty result makes paintEvent leave out the notes line and its height.
    return config.fields.contains("notes") ? clip.notes : std::string();
}

std::optional<PlaybookClipOverlay::GameBadge> PlaybookClipOverlay::gameBadge(const PlaylistFileManifest::ClipInfo& clip,
                                                                             const std::vector<PlaylistFileManifest::ClipInfo>& among) {
    if (!clip.gameName || clip.gameName->empty()) return std::nullopt;
    // A clip without a game id gets its badge whatever the other clips are.
    if (clip.gameId.empty()) return GameBadge{"film", *clip.gameName};
    // Counts distinct ids and skips clips without one: ids A, A and empty make one game and no
    // badge, while A and B make two. The clip's own id counts only if it is in among.
    std::set<std::string> games;
    for (const auto& other : among)
        if (!other.gameId.empty()) games.insert(other.gameId);
    if (games.size() > 1) return GameBadge{"sportscourt", *clip.gameName};
    return std::nullopt;
}

std::vector<PlaylistRowRules::ClipDetailBadge> PlaybookClipOverlay::detailBadges(const PlaylistFileManifest::ClipInfo& clip,
                                                               const std::string& durationText) {
    std::vector<PlaylistRowRules::ClipDetailBadge> badges;
    const bool hasQuarter = clip.facts && clip.facts->quarter;
    // The clock badge stays in place without a quarter and shows a dash; quarter 3 reads "Q3". An
    // outcome, if there is one, goes between it and the duration.
    badges.push_back({"clock", hasQuarter ? "Q" + std::to_string(*clip.facts->quarter) : "\u2014", std::nullopt});
    if (clip.facts)
        if (auto outcome = PlaylistRowRules::outcomeBadge(clip.facts->outcome)) badges.push_back(std::move(*outcome));
    badges.push_back({"timer", durationText, std::nullopt});
    return badges;
}

std::vector<PlaylistRowRules::ClipDetailLine> PlaybookClipOverlay::detailLines(const PlaylistFileManifest::ClipInfo& clip) {
    const std::string layers = OverlayLines::singleLine(factEntries(clip));
    const std::string players = clip.facts && clip.facts->players ? joinedWithCommas(*clip.facts->players) : "";
    auto lines = PlaylistRowRules::detailLines(layers, players, clip.notes);
    if (!clip.tags.empty()) {
        // Tags go just before the notes. Without a "Notes" line the search returns the end, so the
        // insert appends them.
        const auto notesLine = std::ranges::find_if(lines, [](const auto& line) { return std::string_view(line.label) == "Notes"; });
        lines.insert(notesLine, PlaylistRowRules::ClipDetailLine{"Tags", joinedWithCommas(clip.tags)});
    }
    return lines;
}

void PlaybookClipOverlay::paintEvent(QPaintEvent*) {
    const auto shown = lines(clip_, config_);
    const auto text = QString::fromStdString(notes(clip_, config_));
    // With nothing to show, no bar is painted, not even an empty one.
    if (shown.empty() && text.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont lineFont = scaledSystemFont(13, QFont::DemiBold);
    const QFont notesFont = scaledSystemFont(12, QFont::Normal);
    const QFontMetrics lineMetrics(lineFont), notesMetrics(notesFont);
    constexpr int kSpacing = 4, kSide = 12, kVertical = 8;
    // Notes count as one more line, and the gaps number one less than the lines. Two lines of
    // height 16 and notes of height 15 give 16 + 32 + 15 + 2 * 4 = 71.
    const int count = static_cast<int>(shown.size()) + (text.isEmpty() ? 0 : 1);
    const int height = 2 * kVertical + static_cast<int>(shown.size()) * lineMetrics.height() +
                       (text.isEmpty() ? 0 : notesMetrics.height()) + kSpacing * std::max(0, count - 1);
    // The local height hides the widget's height(), hence this->height(). A position other than
    // bottom puts the bar at the top.
    const QRect bar(0, config_.position == OverlayConfig::OverlayPosition::bottom ? this->height() - height : 0, width(), height);
    // 0.7 * 255 is cut to an alpha of 178, so the video stays faintly visible behind the text.
    painter.fillRect(bar, QColor(0, 0, 0, static_cast<int>(0.7 * 255)));
    painter.setPen(Qt::white);
    int y = bar.top() + kVertical;
    painter.setFont(lineFont);
    for (const auto& line : shown) {
        // Eliding uses the same width as the rectangle, so long text ends in an ellipsis within
        // the side margins.
        painter.drawText(QRect(kSide, y, width() - 2 * kSide, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         lineMetrics.elidedText(QString::fromStdString(line), Qt::ElideRight, width() - 2 * kSide));
        // This step must match the height formula above, or the text drifts out of the bar. After
        // the last line it also leaves the gap before the notes.
        y += lineMetrics.height() + kSpacing;
    }
    if (!text.isEmpty()) {
        painter.setFont(notesFont);
        painter.drawText(QRect(kSide, y, width() - 2 * kSide, notesMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         notesMetrics.elidedText(text, Qt::ElideRight, width() - 2 * kSide));
    }
}

} // namespace vantorel
