/*
 * Keeps the list of recent playbooks in memory and in a JSON file of name and path pairs. Adding
 * one changes the list and writes the file at once; loading replaces the list only after the whole
 * file has been gone through.
 */
#include "engines/playbook/PlaybookSaving.h"

#include <nlohmann/json.hpp>

#include "support/AtomicFile.h"
#include "support/JsonReading.h"

namespace vantorel {

void PlaybookSaving::loadRecentPlaybooks() {
    const auto text = readFileBytes(playbook_.storage_.recentPlaybooksFile);
    if (!text) return;
    const auto list = parseJson(*text);
    if (!list || !list->is_array()) return;
    std::vector<RecentPlaybook> recent;
    for (const auto& item : *list) {
        if (!item.is_object()) return; // not the list this file holds: keep what we had
        const auto name = item.find("name");
        const auto path = item.find("path");
        if (name == item.end() || path == item.end()) continue;
        if (!name->is_string() || !path->is_string()) return;
        std::error_code ignored;
        const std::filesystem::path url(path->get<std::string>());
        // Playbooks that are gone are left out in memory; the file keeps them until the next save.
        if (!std::filesystem::exists(url, ignored)) continue;
        recent.push_back({name->get<std::string>(), url});
    }
    playbook_.recentPlaybooks = std::move(recent);
}

void PlaybookSaving::addRecentPlaybook(const std::string& name, const std::filesystem::path& url) {
    playbook_.recentPlaybooks.modify([&](std::vector<RecentPlaybook>& recent) {
        // Dropping the same path first moves a reopened playbook to the front, under its current
        // name, instead of listing it twice.
        std::erase_if(recent, [&](const RecentPlaybook& pair) { return pair.url == url; });
        recent.insert(recent.begin(), {name, url});
        if (recent.size() > kRecentLimit) recent.resize(kRecentLimit);
    });
    saveRecentPlaybooks();
}

// Paths may hold bytes that are not UTF-8; the replace handler swaps them for a substitute
// character where dump would otherwise throw.
void PlaybookSaving::saveRecentPlaybooks() {
    auto list = nlohmann::json::array();
    for (const auto& pair : playbook_.recentPlaybooks.get()) list.push_back({{"name", pair.name}, {"path", pair.url.string()}});
    // The list is a convenience: a failed write only costs it at the next start, and never the
    // list that was there.
    (void)writeFileReplacing(playbook_.storage_.recentPlaybooksFile, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace vantorel
