#pragma once

#include "services/Published.h"

namespace vantorel {

class SettingsManager;

// The volume and rate a playbook window plays its footage at.
class PlaybookSound : public SessionObject {
    Q_OBJECT
public:
    // Rate 1; the settings' volume while sound is on, else silent.
    explicit PlaybookSound(const SettingsManager& settings, QObject* parent = nullptr);

    Published<float> volume{this, 1};
    Published<float> rate{this, 1};
};

} // namespace vantorel
