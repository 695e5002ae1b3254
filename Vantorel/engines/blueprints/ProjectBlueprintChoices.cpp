/*
 * Keeps the projects' chosen blueprint ids together in one settings map, so saving a choice reads
 * that map, changes one entry and writes it all back.
 */
#include "engines/blueprints/ProjectBlueprintChoices.h"

#include <QSettings>
#include <QVariantMap>

namespace vantorel {

ProjectBlueprintChoices::ProjectBlueprintChoices(std::shared_ptr<QSettings> settings)
    : settings_(settings ? std::move(settings) : std::make_shared<QSettings>()) {}

std::optional<std::string> ProjectBlueprintChoices::chosenBlueprintId(const std::string& projectId) const {
    const QVariant stored = settings_->value(kKey);
    if (stored.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant value = stored.toMap().value(QString::fromStdString(projectId));
    // A missing entry comes back as an invalid QVariant and fails this test too, so it reads as no
    // choice made.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

void ProjectBlueprintChoices::setChosenBlueprintId(const std::string& blueprintId, const std::string& projectId) {
    const QVariant stored = settings_->value(kKey);
    // A stored value of another type is replaced by a fresh map.
    QVariantMap map = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    map.insert(QString::fromStdString(projectId), QString::fromStdString(blueprintId));
    settings_->setValue(kKey, map);
}

} // namespace vantorel
