/*
 * Starts a playbook's sound from the settings: the volume is zero whenever audio is off.
 */
#include "engines/playbook/PlaybookSound.h"

#include "services/SettingsManager.h"

namespace vantorel {

PlaybookSound::PlaybookSound(const SettingsManager& settings, QObject* parent) : SessionObject(parent) {
    volume = settings.audioEnabled() ? static_cast<float>(settings.audioVolume()) : 0.0f;
}

} // namespace vantorel
