#include "records/Localized.h"

#include <mutex>

namespace vantorel {

namespace {
std::mutex localeMutex;
std::string chosenLocale;
} // namespace

// First cut: no catalogues yet, so every key comes back unchanged.
std::string Localized::string(std::string_view key, std::string_view) { return std::string(key); }

std::string Localized::string(std::string_view key) { return string(key, currentLocale()); }

std::string Localized::list(const std::vector<std::string>& items, std::string_view) {
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) joined += ", ";
        joined += items[i];
    }
    return joined;
}

std::string Localized::currentLocale() {
    std::lock_guard lock(localeMutex);
    return chosenLocale;
}

void Localized::setCurrentLocale(std::string locale) {
    std::lock_guard lock(localeMutex);
    chosenLocale = std::move(locale);
}

} // namespace vantorel
