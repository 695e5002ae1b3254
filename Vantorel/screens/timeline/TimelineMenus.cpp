/*
 * Turns a clicked bar or row label into a menu whose entries call back into the session. The
 * targets are asked from the session once, while the menu is built, and shape the titles and the
 * choice of entries. The actions keep copies of what they need, as they run after the building
 * function has returned. The session itself is captured by reference and must outlive the menu.
 * Both menus embed the one that alignMenu builds.
 */
#include "screens/timeline/TimelineMenus.h"

#include <algorithm>

#include "engines/tagging/MomentClipboard.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/Symbols.h"

namespace vantorel::TimelineMenus {

namespace {

// One item takes the singular text; any other count, 0 included, takes the plural with the number
// put in: n = 3 turns "Copy %lld Moments" into "Copy 3 Moments". The cast gives the long long that
// %lld stands for.
QString counted(size_t n, const char* one, const char* several) {
    if (n == 1) return AppLanguage::string(one);
    return AppLanguage::string(several, std::nullopt, {FormatArgument(static_cast<long long>(n))});
}

QAction* add(QMenu* menu, const QString& title, const char* symbol, std::function<void()> action) {
    QAction* item = menu->addAction(Symbols::icon(QString::fromLatin1(symbol)), title);
    // The menu is the connection's context, so the action cannot run once the menu is destroyed.
    QObject::connect(item, &QAction::triggered, menu, std::move(action));
    return item;
}

} // namespace

// An empty align function leaves the entries and the menu itself disabled, which matters because
// calling an empty std::function throws.
QMenu* alignMenu(int chosenCount, bool showsIcon, std::function<void(MomentAlignment::Mode)> align, QWidget* parent) {
    auto* menu = new QMenu(AppLanguage::string("Align to Playhead"), parent);
    if (showsIcon) menu->setIcon(Symbols::icon(QStringLiteral("arrow.right.to.line")));
    auto item = [&](const char* title, MomentAlignment::Mode mode, bool enabled) {
        QAction* action = menu->addAction(AppLanguage::string(title));
        action->setEnabled(enabled && align);
        // The slot copies align, since the parameter is gone by the time an entry is clicked.
        QObject::connect(action, &QAction::triggered, menu, [align, mode] { align(mode); });
    };
    item("Selected Moments", MomentAlignment::Mode::selected, chosenCount > 0);
    item("From This Moment On", MomentAlignment::Mode::fromThisMomentOn, chosenCount > 0);
    menu->addSeparator();
    item("All Moments", MomentAlignment::Mode::all, true);
    menu->setEnabled(static_cast<bool>(align));
    return menu;
}

// Also returns null when the session gives no targets, so callers have to check before showing the
// menu. Most entries work on the targets, while the note, the layer submenu and the category swap
// concern the clicked moment alone.
QMenu* momentMenu(TimelineSession& session, const TimelineSegment& segment, QWidget* parent) {
    const auto targets = session.menuTargets(segment);
    if (targets.empty() || !segment.momentId) return nullptr;
    const Moment clicked = *session.moment(*segment.momentId);
    const size_t n = targets.size();
    auto* menu = new QMenu(parent);
    add(menu, counted(n, "Copy", "Copy %lld Moments"), "doc.on.doc", [&session, targets] { session.copyMoments(targets, false); });
    add(menu, counted(n, "Cut", "Cut %lld Moments"), "scissors", [&session, targets] { session.copyMoments(targets, true); });
    const size_t clipboardCount = MomentClipboard::shared().moments().size();
    // This count comes from the clipboard, not from the targets, and is the one at the time the
    // menu is built.
    if (clipboardCount > 0)
        add(menu, counted(clipboardCount, "Paste", "Paste %lld Moments"), "doc.on.clipboard", [&session] { session.pasteMoments(); });
    menu->addSeparator();
    add(menu, counted(n, "Duplicate", "Duplicate %lld Moments"), "plus.square.on.square",
        [&session, targets] { session.duplicateMoments(targets); });
    menu->addSeparator();
    // With one target starred and another not, the entry reads "Star". all_of is true for an empty
    // list, but the early return above has ruled that out.
    const bool allStarred = std::ranges::all_of(targets, [](const Moment& m) { return m.isStarred; });
    add(menu, AppLanguage::string(allStarred ? "Unstar" : "Star"), allStarred ? "star.slash" : "star.fill",
        [&session, targets] { session.toggleStar(targets); });
    add(menu, AppLanguage::string("Open in Clip Player"), "play.rectangle", [&session, targets] { session.openInClipPlayer(targets); });
    std::set<std::string> ids;
    for (const auto& m : targets) ids.insert(m.id);
    menu->addMenu(alignMenu(static_cast<int>(n), true,
                            [&session, ids](MomentAlignment::Mode mode) { session.alignToPlayhead(mode, ids); }, menu));
    if (session.navigation().currentGameId())
        add(menu, AppLanguage::string("Add Note to Moment"), "note.text.badge.plus",
            [&session, id = clicked.id] { session.addNote(id); });
    menu->addSeparator();
    auto* layers = menu->addMenu(AppLanguage::string("Edit Layers"));
    // Tests the pointer before what it points to; if either is unset, "Edit Layers" stays an empty
    // submenu.
    if (const MomentStore* moments = session.window().moments; moments && *moments)
        TimelineServices::shared().fillLayerMenu(*layers, clicked.id, *moments);
    // One target with a layer is enough for the entry to appear, and the request then passes on
    // all targets, with or without layers.
    if (std::ranges::any_of(targets, [](const Moment& m) { return !m.layers.empty(); }))
        add(menu, n == 1 ? AppLanguage::string("Clear All Layers") : counted(n, "Clear All Layers", "Clear All Layers (%lld Moments)"),
            "eraser", [&session, targets] { session.requestClearLayers(targets); });
    // A swap starts from one moment, so it is offered for a single target only, and only with
    // candidates, which avoids an empty submenu.
    if (n == 1) {
        const auto candidates = session.swapCandidates(clicked);
        if (!candidates.empty()) {
            menu->addSeparator();
            auto* swap = menu->addMenu(Symbols::icon(QStringLiteral("arrow.left.arrow.right")),
                                       AppLanguage::string("Swap Category From Here On"));
            for (const auto& category : candidates) {
                QAction* item = swap->addAction(
                    AppLanguage::string("With %@", std::nullopt, {FormatArgument(category)}));
                QObject::connect(item, &QAction::triggered, menu,
                                 [&session, clicked, category] { session.swapCategory(clicked, category); });
            }
        }
    }
    menu->addSeparator();
    add(menu, counted(n, "Delete", "Delete %lld Moments"), "trash", [&session, targets] { session.requestDelete(targets); });
    return menu;
}

// Rename, open, select and clear act on the clicked row; align, merge and delete act on the rows
// the session returns as its targets.
QMenu* rowMenu(TimelineSession& session, const std::string& row, QWidget* parent) {
    const auto targets = session.rowMenuTargets(row);
    auto* menu = new QMenu(parent);
    add(menu, AppLanguage::string("Rename Row"), "pencil", [&session, row] { session.startRename(row); });
    add(menu, AppLanguage::string("Open All Clips"), "play.rectangle.on.rectangle", [&session, row] { session.openAllClips(row); });
    add(menu, AppLanguage::string("Select Row"), "checkmark.circle", [&session, row] { session.selectRow(row); });
    const auto ids = session.momentIds(targets);
    // Passes the number of moments, not of rows: targets without moments give 0, which disables
    // the first two align entries.
    menu->addMenu(alignMenu(static_cast<int>(ids.size()), true,
                            [&session, ids](MomentAlignment::Mode mode) { session.alignToPlayhead(mode, ids); }, menu));
    if (targets.size() >= 2)
        add(menu, AppLanguage::string("Merge %lld Rows", std::nullopt, {FormatArgument(static_cast<long long>(targets.size()))}),
            "arrow.triangle.merge", [&session, targets] { session.mergeRows(targets); });
    menu->addSeparator();
    add(menu, AppLanguage::string("Clear All Layers in Row"), "eraser", [&session, row] { session.clearLayersInRow(row); });
    // The fixed title covers fewer than two targets, so an empty list does not read "Delete 0
    // Rows".
    add(menu, targets.size() < 2 ? AppLanguage::string("Delete Row") : counted(targets.size(), "Delete Row", "Delete %lld Rows"),
        "trash", [&session, targets] {
            // Looks up the rows' moments at the click, not when the menu was built; if there are
            // none, no deletion is requested.
            if (auto list = session.moments(targets); !list.empty()) session.requestDelete(list);
        });
    return menu;
}

} // namespace vantorel::TimelineMenus
