#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantorel {

// The free-text match over a moment's searchable texts: the query, trimmed of white space at both
// ends, must occur as one piece in a field, letter case folded under the locale (accents count,
// canonically equivalent spellings match).
struct MomentSearch {
    using Fields = std::vector<std::optional<std::string>>;
    // Whether the query loses its white space at both ends before matching.
    enum class Trim { trimmed, asTyped };

    class Query;

    // One record's fields folded once, for many queries to test: each keystroke of a search over a
    // large game would otherwise fold or lower-case every field again.
    class Prepared {
    public:
        void add(std::string_view field);
        void clear();
        void reserve(size_t length) { ascii_.reserve(length); }

    private:
        friend class Query;
        std::string ascii_;              // fields the byte search answers for, lower-cased
        std::u16string folded_;          // the other fields, folded
        std::u16string foldedNonAscii_;  // the non-ASCII fields of ascii_, folded
        // Each field is followed by a NUL, which no query holds.
    };

    // A query folded once, to test many moments with.
    class Query {
    public:
        Query(std::string_view query, std::string_view locale, Trim trim = Trim::trimmed);
        bool isEmpty() const { return empty_; }
        bool matchesText(std::string_view field) const;
        bool matches(const Fields& fields) const;
        // Whether matches(Prepared) answers for this query: not under the Turkish and Azeri case
        // rules, which fold ASCII letters apart, nor for a query holding a NUL.
        bool canMatchPrepared() const { return preparable_; }
        // The same answer as matching the fields the texts were prepared from.
        bool matches(const Prepared& texts) const;

    private:
        bool preparable_ = true;
        bool empty_ = true;
        bool foldSpecialI_ = false;   // Turkish and Azeri dotted and dotless i
        bool asciiFastPath_ = false;  // an ASCII query may match ASCII fields byte by byte
        std::string asciiFolded_;
        std::u16string folded_;
    };

    static bool matches(std::string_view query, const Fields& fields, std::string_view locale);
    static bool matches(std::string_view query, const Fields& fields);
    static std::unordered_set<std::string> matchingIds(std::string_view query,
                                                       const std::unordered_map<std::string, Fields>& fieldsById,
                                                       std::string_view locale);
    static std::unordered_set<std::string> matchingIds(std::string_view query,
                                                       const std::unordered_map<std::string, Fields>& fieldsById);

    // The query as matched: white space and line breaks removed from both ends.
    static std::string_view trimmed(std::string_view query);
};

} // namespace vantorel
