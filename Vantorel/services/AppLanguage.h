#pragma once

#include <string>

#include <QString>

namespace vantorel {

// The application's translation lookup by fixed key; the English text is the key, and a key
// without a translation comes back unchanged.
struct AppLanguage {
    static QString string(const char* key);
    static std::string utf8(const char* key) { return string(key).toStdString(); }
};

} // namespace vantorel
