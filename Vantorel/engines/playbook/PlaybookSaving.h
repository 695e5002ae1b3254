#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// Creating, opening, saving and closing the playbook, and the recent playbooks.
// Its state is the manager's; main thread only.
class PlaybookSaving : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Creating and opening ----
    // The last playbook when it still exists, else a new "My Playbook"; nothing when one is open.
    void openLastOrCreateDefault();
    std::optional<std::filesystem::path> createDefaultPlaybook(const std::string& name);
    std::optional<std::filesystem::path> createPlaybook(const std::string& name, const std::filesystem::path& at);
    std::optional<std::filesystem::path> finishCreatingPlaybook(const std::string& name, const std::string& id,
                                                                const std::filesystem::path& at, bool isExternalSave);
    bool openPlaybook(const std::filesystem::path& at);
    // Why the last openPlaybook failed, in the chosen language, naming the bundle; empty after a
    // success.
    const QString& openFailure() const { return openFailure_; }
    // A new playbook in the Playbooks folder holding the playlist bundle or reference file.
    void openPlaylistFile(const std::filesystem::path& at);

    // ---- Saving and closing ----
    SaveOutcome savePlaybookAs();
    SaveOutcome savePlaybookTo(const std::filesystem::path& destination);
    // True when the window may close: nothing to save, saved, or "Don't Save".
    bool confirmSaveBeforeClosing();
    void closePlaybook();

    // ---- Recent playbooks ----
    void loadRecentPlaybooks();
    void addRecentPlaybook(const std::string& name, const std::filesystem::path& url);
    void saveRecentPlaybooks();

private:
    QString openFailure_;
};

} // namespace vantorel
