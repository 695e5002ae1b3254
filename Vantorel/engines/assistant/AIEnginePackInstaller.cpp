/*
 * Turns the installer's phase into one status line and works out which installed engine pack is
 * newest. The status text and install() check packRunsHere_ before they look at the phase, and
 * phase changes go through setPhase, which emits changed() for the views. The version lookup is
 * static and reads the disk on each call: engineRoot gives the folder, installedVersion lists it,
 * and sortNewestFirst orders the names through isNewer.
 */
#include "engines/assistant/AIEnginePackInstaller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include "services/AppContainer.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

AIEnginePackInstaller::AIEnginePackInstaller(QObject* parent, bool packRunsHere)
    : QObject(parent), packRunsHere_(packRunsHere) {}

QString AIEnginePackInstaller::statusText() const {
    if (!packRunsHere_) return AppLanguage::string(kUnavailable);
    switch (phase_.kind) {
    case Phase::Kind::idle: return AppLanguage::string("Possession analysis + court heatmaps \u2014 one-time ~1.5 GB download");
    case Phase::Kind::downloading:
        if (!phase_.fraction) return AppLanguage::string("Downloading\u2026");
        // Truncated rather than rounded, so 0.999 shows 99 % and 100 % appears only once the
        // fraction reaches 1.
        return AppLanguage::string("Downloading \u2014 %lld%%", std::nullopt,
                                   {static_cast<long long>(std::trunc(*phase_.fraction * 100))});
    case Phase::Kind::installing: return AppLanguage::string("Installing\u2026");
    case Phase::Kind::failed: return phase_.message;
    }
    return {};
}

void AIEnginePackInstaller::install() {
    if (!packRunsHere_) return;
    if (phase_.kind == Phase::Kind::downloading || phase_.kind == Phase::Kind::installing) return;
    // No pack is published for this platform: nothing is fetched, so nothing unchecked can run.
}

void AIEnginePackInstaller::cancel() {
    // Only a download can be cancelled; in the installing phase the call changes nothing. The
    // empty Phase is idle, with no fraction or message.
    if (phase_.kind == Phase::Kind::downloading) setPhase({});
}

void AIEnginePackInstaller::checkForUpdate() {}

void AIEnginePackInstaller::setPhase(Phase phase) {
    phase_ = std::move(phase);
    emit changed();
}

void AIEnginePackInstaller::setAvailableUpdate(std::optional<std::string> version) {
    availableUpdate_ = std::move(version);
    emit changed();
}

std::optional<fs::path> AIEnginePackInstaller::engineRoot(const std::optional<fs::path>& applicationSupport) {
    const auto support = applicationSupport ? applicationSupport : AppContainer::applicationSupportDirectory();
    if (!support) return std::nullopt;
    return *support / kEngineRoot;
}

std::optional<std::string> AIEnginePackInstaller::installedVersion(const std::optional<fs::path>& root) {
    if (!root) return std::nullopt;
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(*root, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // A missing or unreadable root ends the loop with the error set, so a partly read listing is
    // never used.
    if (error) return std::nullopt;
    sortNewestFirst(names);
    // The newest name need not win: a folder without the interpreter, or a stray file, is passed
    // over for the next older one.
    for (const auto& name : names)
        if (fs::exists(*root / name / kInterpreter, error)) return name;
    return std::nullopt;
}

bool AIEnginePackInstaller::isNewer(const std::string& version, const std::string& than) {
    size_t i = 0, j = 0;
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < version.size() && j < than.size()) {
        if (isDigit(version[i]) && isDigit(than[j])) {
            size_t ei = i, ej = j;
            while (ei < version.size() && isDigit(version[ei])) ++ei;
            while (ej < than.size() && isDigit(than[ej])) ++ej;
            // Compare the runs by value: strip leading zeros, then length, then digits.
            std::string a = version.substr(i, ei - i), b = than.substr(j, ej - j);
            // A run of zeros only gives npos, which min turns into the full length, so "0" and
            // "00" both become empty and compare equal.
            a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
            b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
            // With the zeros gone, the longer run is the larger number: for 1.10 against 1.9, "10"
            // has two digits and "9" one. Comparing text avoids overflow on long runs.
            if (a.size() != b.size()) return a.size() > b.size();
            if (a != b) return a > b;
            i = ei;
            j = ej;
            continue;
        }
        if (version[i] != than[j]) return version[i] > than[j];
        ++i;
        ++j;
    }
    // One string has run out. The one with characters left is newer, so 1.9.1 beats 1.9. Equal
    // versions give false, which the sort needs from its comparison.
    return i < version.size() && j >= than.size();
}

void AIEnginePackInstaller::sortNewestFirst(std::vector<std::string>& versions) {
    std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) { return isNewer(a, b); });
}

} // namespace vantorel
