#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// What belongs to one analysis in a project database: the tables it owns, how each reaches the
// analysis, and the shared tables it only uses. Conditions select one analysis's rows in any
// schema ("main", "package") with the analysis id bound as ?1.
namespace ProjectRowScope {

enum class EncodedIds { clipList, noteAttachments, gamesKey, playlistFilter, annotationAngle, annotationData };

struct Link {
    enum class Kind { project, parent, root };
    Kind kind = Kind::root;
    std::string column;
    std::string table; // parent
    std::string key;   // parent
    bool operator==(const Link&) const = default;
};

struct OwnedTable {
    std::string name;
    Link link;
    std::optional<std::string> key;
    std::vector<std::string> references;
    std::map<std::string, EncodedIds> encoded;
    std::vector<std::string> outsideIds;
    std::vector<std::string> plain;
    bool copiedToSecondCopy = true;
    bool operator==(const OwnedTable&) const = default;
};

struct ReferencedTable {
    std::string name;
    std::string key;
    std::vector<std::string> usedBy; // "table.column"
    std::optional<std::string> ownId;
    bool operator==(const ReferencedTable&) const = default;
};

const std::vector<OwnedTable>& ownedTables();
const std::vector<ReferencedTable>& referencedTables();
const OwnedTable* ownedTable(std::string_view name);
std::string scopeCondition(const OwnedTable& table, std::string_view schema);
std::string referencedCondition(const ReferencedTable& table, std::string_view schema);
// `value`, an id-holding text of its kind, with each id that `ids` maps replaced; unchanged when
// it does not have the kind's shape.
std::string rewrite(EncodedIds kind, const std::string& value, const std::map<std::string, std::string>& ids);

} // namespace ProjectRowScope
} // namespace vantorel
