/*
 * Builds what the menu bar can do with the selected moments of the playback screen, and counts
 * TagCreated notices for those that follow tickChanged. playbackMomentMenu checks that the screen
 * may offer the menu, takes the shared actions from contextOf and adds compare and align itself.
 */
#include "state/MomentMenuContext.h"

#include "services/NotificationCenter.h"
#include "state/ScreenCompanions.h"

namespace vantorel {

namespace {

// Leaves compare and align at their defaults, since they depend on more than the selection and the
// actions.
MomentMenuContext contextOf(const QUuid& publisher, const std::set<std::string>& selection,
                            const MomentMenuActions& actions) {
    MomentMenuContext context;
    context.publisher = publisher;
    context.selection = selection;
    context.editNote = actions.editNote;
    context.addToPlaylist = actions.addToPlaylist;
    context.duplicate = actions.duplicate;
    context.clearLayers = actions.clearLayers;
    context.remove = actions.remove;
    return context;
}

} // namespace

std::optional<MomentMenuContext> playbackMomentMenu(const QUuid& publisher, AppScreen currentScreen,
                                                    const CompareHost& compare,
                                                    const std::set<std::string>& selectedMomentIds,
                                                    const MomentMenuActions& actions,
                                                    const std::function<bool(const std::set<std::string>&)>& canCompare,
                                                    MomentMenuContext::Action onCompare,
                                                    std::optional<std::function<void(MomentAlignment::Mode)>> onAlign) {
    // Any other screen, or a compare session in progress, gets no context at all rather than one
    // with empty actions.
    if (currentScreen != AppScreen::playback || compare.hasSession()) return std::nullopt;
    MomentMenuContext context = contextOf(publisher, selectedMomentIds, actions);
    // An empty canCompare counts as a refusal, and compare then stays unset.
    if (canCompare && canCompare(selectedMomentIds)) context.compare = std::move(onCompare);
    context.align = std::move(onAlign);
    return context;
}

MomentMenuRefresh::MomentMenuRefresh(QObject* parent) : QObject(parent) {
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name != QLatin1String("TagCreated")) return;
        // Incremented before the emit, so listeners receive the count with this notice included.
        emit tickChanged(++tick_);
    });
}

} // namespace vantorel
