#include "support/Leftovers.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "support/Uuid.h"

namespace vantorel::Leftovers {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kLongestNote = 8192;

std::mutex& ledgerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<fs::path>& ledgerFolder() {
    static std::optional<fs::path> folder;
    return folder;
}

std::optional<fs::path> currentLedger() {
    std::lock_guard lock(ledgerMutex());
    return ledgerFolder();
}

void dropEntry(const fs::path& entry) {
    std::error_code ignored;
    if (!entry.empty()) fs::remove(entry, ignored);
}

} // namespace

void setLedgerFolder(std::optional<fs::path> folder) {
    std::lock_guard lock(ledgerMutex());
    ledgerFolder() = std::move(folder);
}

bool isLeftoverName(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.find(".partial") != std::string::npos || name.starts_with("playlist-export-");
}

Note::Note(const fs::path& path) {
    const auto ledger = currentLedger();
    if (!ledger || !path.is_absolute() || !isLeftoverName(path)) return;
    std::error_code error;
    fs::create_directories(*ledger, error);
    if (error) return;
    const fs::path entry = *ledger / (newUuidString() + ".note");
    std::ofstream out(entry, std::ios::binary | std::ios::trunc);
    out << path.lexically_normal().string();
    out.close();
    if (out) entry_ = entry;
    else dropEntry(entry);
}

Note::~Note() { dropEntry(entry_); }

Note::Note(Note&& other) noexcept : entry_(std::move(other.entry_)) { other.entry_.clear(); }

Note& Note::operator=(Note&& other) noexcept {
    if (this != &other) {
        dropEntry(entry_);
        entry_ = std::move(other.entry_);
        other.entry_.clear();
    }
    return *this;
}

size_t sweep() {
    const auto ledger = currentLedger();
    if (!ledger) return 0;
    size_t removed = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(*ledger, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const fs::path entry = it->path();
        std::error_code status;
        if (entry.extension() != ".note" || !fs::is_regular_file(fs::symlink_status(entry, status)) ||
            fs::file_size(entry, status) > kLongestNote)
            continue;
        std::ifstream in(entry, std::ios::binary);
        const fs::path noted(std::string((std::istreambuf_iterator<char>(in)), {}));
        in.close();
        if (noted.is_absolute() && isLeftoverName(noted)) {
            std::error_code gone;
            const auto kind = fs::symlink_status(noted, gone);
            if (fs::is_directory(kind)) removed += fs::remove_all(noted, gone) > 0 ? 1 : 0;
            else if (fs::exists(kind)) removed += fs::remove(noted, gone) ? 1 : 0;
        }
        dropEntry(entry);
    }
    return removed;
}

} // namespace vantorel::Leftovers
