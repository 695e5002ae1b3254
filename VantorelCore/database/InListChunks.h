#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace vantorel {

// IN lists are bound one "?" per value, and SQLite caps the parameters of one statement, so long
// lists run as several statements of at most `chunkSize` values each.
struct InListChunks {
    // How many list values fit beside `otherParameters` fixed ones on this connection.
    static size_t chunkSize(sqlite3* db, size_t otherParameters) {
        const int limit = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        const size_t usable = limit > 0 ? static_cast<size_t>(limit) : 999;
        return std::max<size_t>(1, usable > otherParameters ? usable - otherParameters : 1);
    }

    // "?<separator>?<separator>…?" with `count` placeholders.
    static std::string placeholders(size_t count, std::string_view separator) {
        std::string out;
        out.reserve(count * (1 + separator.size()));
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) out += separator;
            out += '?';
        }
        return out;
    }

    template <typename T>
    static std::vector<std::span<const T>> split(const std::vector<T>& values, size_t size) {
        std::vector<std::span<const T>> parts;
        for (size_t start = 0; start < values.size(); start += size)
            parts.emplace_back(values.data() + start, std::min(size, values.size() - start));
        return parts;
    }
};

} // namespace vantorel
