/*
 * Builds a checkable menu of layer values for one moment and changes that moment's layers when an
 * item is chosen. fillForMoment finds the window that owns the moments store and hands store and
 * layer buttons to fill, which takes the groups from hierarchy and the ticks from hasLayer. A
 * click goes to toggleLayer, which reads the store again, writes the change, and then posts a
 * notification or reports the failure.
 */
#include "screens/blueprints/LayerHierarchyMenu.h"

#include <set>

#include <QMenu>
#include <QTextBoundaryFinder>

#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/tagging/MomentStore.h"
#include "screens/timeline/TimelineServices.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "support/DiagnosticEvent.h"
#include "ui/GlobalToast.h"
#include "ui/ThemedText.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

constexpr const char* kUngroupedGroup = "Ungrouped";

void tellLayerFailure(const std::string& what, const DatabaseError& error) {
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::moments,
                            "Edit Layers: " + what + " failed: " + error.message());
    postGlobalToast(ToastText::key("Couldn't save the layer change."), DiagnosticSeverity::error);
}

} // namespace

// A button gives its category as title and its layerType as value, while a stored layer gives its
// layerType as title. The sets merge both: a button Attack in category Phase and a stored Phase
// layer of value Attack make one item.
std::map<std::string, std::vector<std::string>> LayerHierarchyMenu::hierarchy() const {
    std::map<std::string, std::set<std::string>> groups;
    for (const auto& b : blueprintLayers) groups[b.category.empty() ? kUngroupedGroup : b.category].insert(b.layerType);
    // The moment serves to find its game, whose moments are then read; if it is not found, the
    // blueprint's groups remain.
    if (const auto moment = moments.getMoment(momentId))
        for (const auto& m : moments.getMoments(moment->gameId))
            for (const auto& layer : m.layers)
                if (layer.value && !layer.value->empty()) groups[layer.layerType].insert(*layer.value);
    std::map<std::string, std::vector<std::string>> out;
    for (auto& [title, values] : groups) out[title] = std::vector<std::string>(values.begin(), values.end());
    return out;
}

// With maxLength 3, "abcd" sets the cut at the third boundary, and the fourth shows there is more,
// giving "abc…". For "abc" the loop ends first and the text comes back whole.
QString LayerHierarchyMenu::displayValue(const std::string& value, int maxLength) {
    const QString text = QString::fromStdString(value);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = -1;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        if (count == maxLength) cut = graphemes.position();
        if (count > maxLength) return text.left(cut < 0 ? 0 : cut) + QStringLiteral("…");
    }
    return text;
}

bool LayerHierarchyMenu::hasLayer(const std::string& type, const std::string& value) const {
    for (const auto& layer : moments.getLayers(momentId))
        if (layer.layerType == type && layer.value.value_or("") == value) return true;
    return false;
}

// A layer without a value matches the empty string, as in hasLayer. The first match ends the call,
// so duplicates come off one per choice.
bool LayerHierarchyMenu::toggleLayer(const std::string& type, const std::string& value) {
    for (const auto& layer : moments.getLayers(momentId)) {
        if (layer.layerType != type || layer.value.value_or("") != value) continue;
        if (const auto removed = moments.deleteLayer(layer.id); !removed) {
            tellLayerFailure("deleteLayer", removed.error());
            return false;
        }
        NotificationCenter::shared().post(QString::fromLatin1(kTagCreated));
        return true;
    }
    if (const auto added = moments.addLayer(momentId, type, value, std::nullopt); !added) {
        tellLayerFailure("addLayer", added.error());
        return false;
    }
    NotificationCenter::shared().post(QString::fromLatin1(kTagCreated));
    return true;
}

void LayerHierarchyMenu::fill(QMenu& menu) const {
    const auto groups = hierarchy();
    if (groups.empty()) {
        menu.addAction(localized("No layers in this game"))->setEnabled(false);
        return;
    }
    for (const auto& [title, values] : groups) {
        QMenu* sub = menu.addMenu(asTyped(QString::fromStdString(title)));
        for (const auto& value : values) {
            QAction* item = sub->addAction(asTyped(displayValue(value, maxValueDisplayLength)));
            item->setCheckable(true);
            item->setChecked(hasLayer(title, value));
            // The database decides at the time of the choice, as the menu may be stale.
            auto self = *this;
            // The lambda owns a copy because the object fillForMoment builds is gone by the time
            // of a click. It passes the full value, not the shortened label.
            QObject::connect(item, &QAction::triggered, sub, [self, title, value]() mutable { self.toggleLayer(title, value); });
        }
    }
}

void LayerHierarchyMenu::fillForMoment(QMenu& menu, const std::string& momentId, const MomentStore* moments) {
    ProjectContext* owner = nullptr;
    // Stores are matched by address. One that belongs to no registered window still lists its
    // stored layers, but without blueprint buttons.
    for (const auto& [id, context] : ProjectContext::registry())
        if (moments && &context->momentStore() == moments) owner = context;
    if (!moments) {
        owner = ProjectContext::active();
        if (!owner) return menu.addAction(localized("No layers in this game"))->setEnabled(false);
        moments = &owner->momentStore();
    }
    std::vector<LayerButton> layers;
    if (owner)
        if (const auto& blueprint = owner->projectBlueprint().blueprint()) layers = blueprint->layers;
    LayerHierarchyMenu{momentId, *moments, std::move(layers)}.fill(menu);
}

void LayerHierarchyMenu::installTimelineRoute() {
    TimelineServices::shared().fillLayerMenu = [](QMenu& menu, const std::string& momentId, const MomentStore& moments) {
        fillForMoment(menu, momentId, &moments);
    };
}

} // namespace vantorel
