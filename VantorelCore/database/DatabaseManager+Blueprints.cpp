/*
 * Keeps blueprints as database rows whose two button lists are JSON text, plus one draft held as a
 * JSON file beside the database. Row work runs inside queue().sync on the handle from
 * globalBlueprintStore, and a null handle ends the call early. Reads turn rows into objects
 * through one shared decoder and answer failure with an empty result, while writes encode the
 * buttons first and answer with a DatabaseError. The draft functions bypass the rows: one path
 * function locates the file, and saving, loading and deleting each report trouble in their own
 * way.
 */
#include <cerrno>
#include <system_error>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "support/AtomicFile.h"
#include "database/ConsoleLine.h"
#include "database/DatabaseManager.h"
#include "database/StoredTime.h"
#include "support/DiagnosticEvent.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

constexpr std::string_view kDraftFileName = "blueprint_draft.json";
// Column order is a contract with blueprintFromRow, which reads by position, so a column added in
// the middle shifts its indexes. The default blueprint sorts first because 1 precedes 0 in
// descending order, and the rest follow by name.
constexpr std::string_view kListBlueprintsSql =
    "SELECT blueprint_id, name, moments_json, layers_json, created_at, modified_at, is_default FROM blueprints "
    "ORDER BY is_default DESC, name ASC";
// Selects the same columns in the same order as the list query, so both can share
// blueprintFromRow.
constexpr std::string_view kOneSql =
    "SELECT blueprint_id, name, moments_json, layers_json, created_at, modified_at, is_default FROM blueprints "
    "WHERE blueprint_id = ?";
// OR REPLACE removes a conflicting row and inserts a new one. All seven columns therefore come
// from the caller, including created_at and is_default.
constexpr std::string_view kSaveSql =
    "INSERT OR REPLACE INTO blueprints (blueprint_id, name, moments_json, layers_json, created_at, modified_at, "
    "is_default)\nVALUES (?, ?, ?, ?, ?, ?, ?)";
// Leaves created_at and is_default out, so an edit keeps the stored creation time and default flag
// whatever the passed blueprint holds.
constexpr std::string_view kUpdateBlueprintsSql =
    "UPDATE blueprints\nSET name = ?, moments_json = ?, layers_json = ?, modified_at = ?\nWHERE blueprint_id = ?";
constexpr std::string_view kDeleteBlueprintsSql = "DELETE FROM blueprints WHERE blueprint_id = ?";
constexpr std::string_view kClearDefaultBlueprintsSql = "UPDATE blueprints SET is_default = 0 WHERE is_default = 1";
constexpr std::string_view kSetDefaultBlueprintsSql = "UPDATE blueprints SET is_default = 1 WHERE blueprint_id = ?";

// Holds both encoded lists together, so a caller gets either two usable texts or nothing.
struct ButtonTexts {
    std::string moments;
    std::string layers;
};

// The buttons as compact JSON arrays; none when they do not encode.
std::optional<ButtonTexts> encodeButtons(const Blueprint& blueprint) {
    // dump throws on strings that are not valid UTF-8. Catching it here lets the callers return
    // serializationError before they touch the database.
    try {
        return ButtonTexts{nlohmann::json(blueprint.moments).dump(), nlohmann::json(blueprint.layers).dump()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

DatabaseError error(DatabaseError::Kind kind) { return DatabaseError{kind, {}}; }

// Builds a blueprint from the current row of either select. Returns nothing when the id, name or a
// button list is NULL or when a list does not decode, so one bad row costs only itself.
std::optional<Blueprint> blueprintFromRow(const Statement& st) {
    for (int column = 0; column < 4; ++column)
        if (st.isNull(column)) return std::nullopt;
    Blueprint blueprint;
    blueprint.id = st.text(0);
    blueprint.name = st.text(1);
    // Both lists are decoded before either is checked. If both fail, the log carries the reason
    // for the moments.
    auto moments = decodeJson<std::vector<MomentButton>>(st.text(2));
    auto layers = decodeJson<std::vector<LayerButton>>(st.text(3));
    if (!moments || !layers) {
        CoreDiagnostics::database(DiagnosticSeverity::warning,
                                  "Failed to decode blueprint " + blueprint.id + ": " +
                                      (moments ? layers.error() : moments.error()).reason);
        return std::nullopt;
    }
    blueprint.moments = std::move(*moments);
    blueprint.layers = std::move(*layers);
    blueprint.createdAt = dateFromStoredMilliseconds(st.int64(4));
    // A stored value of 0 or below is read as no modification time, so modifiedAt stays empty
    // instead of becoming a date at or before the epoch.
    if (const int64_t modified = st.int64(5); modified >= 1) blueprint.modifiedAt = dateFromStoredMilliseconds(modified);
    blueprint.isDefault = st.int64(6) != 0;
    return blueprint;
}

} // namespace

// An empty result can mean an empty table, a null handle or a failed prepare. Only the log tells
// these apart.
std::vector<Blueprint> DatabaseManager::getBlueprints() {
    return queue().sync([] {
        std::vector<Blueprint> blueprints;
        sqlite3* db = globalBlueprintStore();
        if (db == nullptr) {
            CoreDiagnostics::database(DiagnosticSeverity::error, "No database connection");
            return blueprints;
        }
        Statement st(db, kListBlueprintsSql);
        if (!st.ok()) {
            CoreDiagnostics::database(DiagnosticSeverity::error, "Failed to prepare getBlueprints query");
            return blueprints;
        }
        // Rows that do not decode are skipped, so the printed count is of usable blueprints: five
        // rows with one broken list give 4.
        while (st.step() == SQLITE_ROW)
            if (auto blueprint = blueprintFromRow(st)) blueprints.push_back(std::move(*blueprint));
        printConsoleLine("✅ Loaded " + std::to_string(blueprints.size()) + " blueprints");
        return blueprints;
    });
}

// One row by id: an editor save asks for its blueprint, and decoding the whole library for it
// would stall the caller on a large library.
std::optional<Blueprint> DatabaseManager::getBlueprint(const std::string& id) {
    return queue().sync([&]() -> std::optional<Blueprint> {
        sqlite3* db = globalBlueprintStore();
        if (db == nullptr) {
            CoreDiagnostics::database(DiagnosticSeverity::error, "No database connection");
            return std::nullopt;
        }
        Statement st(db, kOneSql);
        if (!st.ok()) {
            CoreDiagnostics::database(DiagnosticSeverity::error, "Failed to prepare getBlueprint query");
            return std::nullopt;
        }
        st.bindText(1, id);
        // An unknown id ends here without a log line, unlike a broken row, which blueprintFromRow
        // may report.
        if (st.step() != SQLITE_ROW) return std::nullopt;
        return blueprintFromRow(st);
    });
}

// Writes the whole blueprint as given, creating or replacing its row. Encoding happens before the
// queue is entered, so a blueprint that cannot be encoded takes no queue time.
std::expected<Blueprint, DatabaseError> DatabaseManager::saveBlueprint(const Blueprint& blueprint) {
    const auto texts = encodeButtons(blueprint);
    if (!texts) return std::unexpected(error(DatabaseError::Kind::serializationError));
    return queue().sync([&]() -> std::expected<Blueprint, DatabaseError> {
        sqlite3* db = globalBlueprintStore();
        if (db == nullptr) return std::unexpected(error(DatabaseError::Kind::connectionError));
        Statement st(db, kSaveSql);
        if (!st.ok()) {
            CoreDiagnostics::database(DiagnosticSeverity::error, "Failed to prepare saveBlueprint query");
            return std::unexpected(error(DatabaseError::Kind::queryPreparationFailed));
        }
        const int64_t created = storedMilliseconds(blueprint.createdAt);
        st.bindText(1, blueprint.id);
        st.bindText(2, blueprint.name);
        st.bindText(3, texts->moments);
        st.bindText(4, texts->layers);
        st.bindInt64(5, created);
        // Without a modification time the creation time is stored instead. A blueprint created at
        // 1000 is saved as 1000 and 1000, and since 1000 is at least 1 it loads with modifiedAt
        // set.
        st.bindInt64(6, blueprint.modifiedAt ? storedMilliseconds(*blueprint.modifiedAt) : created);
        st.bindFlag(7, blueprint.isDefault);
        if (st.step() != SQLITE_DONE) {
            CoreDiagnostics::database(DiagnosticSeverity::error,
                                      "Failed to save blueprint: " + Connection::errorMessage(db));
            return std::unexpected(error(DatabaseError::Kind::insertFailed));
        }
        printConsoleLine("✅ Saved blueprint " + blueprint.id);
        return blueprint;
    });
}

// Changes the name and button lists of an existing row and stamps it with the current time. The
// passed modifiedAt is ignored, and an id with no row gives updateFailed, not a new row.
std::expected<Blueprint, DatabaseError> DatabaseManager::updateBlueprint(const Blueprint& blueprint) {
    const auto texts = encodeButtons(blueprint);
    if (!texts) return std::unexpected(error(DatabaseError::Kind::serializationError));
    // Taken once, so the stored time and the one in the returned blueprint are the same.
    const int64_t modified = nowStoredMilliseconds();
    return queue().sync([&]() -> std::expected<Blueprint, DatabaseError> {
        sqlite3* db = globalBlueprintStore();
        if (db == nullptr) return std::unexpected(error(DatabaseError::Kind::connectionError));
        Statement st(db, kUpdateBlueprintsSql);
        if (!st.ok()) return std::unexpected(error(DatabaseError::Kind::queryPreparationFailed));
        st.bindText(1, blueprint.name);
        st.bindText(2, texts->moments);
        st.bindText(3, texts->layers);
        st.bindInt64(4, modified);
        st.bindText(5, blueprint.id);
        // A blueprint that is not stored must not be announced as changed.
        if (st.step() != SQLITE_DONE || sqlite3_changes(db) < 1)
            return std::unexpected(error(DatabaseError::Kind::updateFailed));
        printConsoleLine("✅ Updated blueprint " + blueprint.id);
        // The result is the caller's copy with a new modifiedAt, not a fresh read, so its
        // createdAt and isDefault are the ones passed in. The time is converted back from the
        // stored value to match what a later load yields.
        Blueprint updated = blueprint;
        updated.modifiedAt = dateFromStoredMilliseconds(modified);
        return updated;
    });
}

std::expected<void, DatabaseError> DatabaseManager::deleteBlueprint(const std::string& id) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = globalBlueprintStore();
        if (db == nullptr) return std::unexpected(error(DatabaseError::Kind::connectionError));
        Statement st(db, kDeleteBlueprintsSql);
        if (!st.ok()) return std::unexpected(error(DatabaseError::Kind::queryPreparationFailed));
        st.bindText(1, id);
        // Deleting an unknown id still finishes with SQLITE_DONE, so the row count is what exposes
        // it. The step is tested first because after a failed step the count would belong to an
        // earlier statement.
        if (st.step() != SQLITE_DONE || sqlite3_changes(db) < 1)
            return std::unexpected(error(DatabaseError::Kind::deleteFailed));
        printConsoleLine("✅ Deleted blueprint: " + id);
        return {};
    });
}

// Moves the default flag in one transaction, so clearing the old default and setting the new one
// take effect together. Choosing the current default again also works: it is cleared, then set,
// and one row counts as changed.
std::expected<void, DatabaseError> DatabaseManager::setDefaultBlueprint(const std::string& id) {
    return queue().sync([&]() -> std::expected<void, DatabaseError> {
        sqlite3* db = globalBlueprintStore();
        if (db == nullptr) return std::unexpected(error(DatabaseError::Kind::connectionError));
        auto result = inTransaction(db, "set default blueprint", [&](sqlite3*) -> std::expected<void, DatabaseError> {
            // Clearing must come before setting, or it would wipe the new flag as well. It may
            // match no row when there is no default yet, and that is not an error.
            if (!Connection::execute(db, kClearDefaultBlueprintsSql)) return std::unexpected(error(DatabaseError::Kind::updateFailed));
            Statement st(db, kSetDefaultBlueprintsSql);
            if (!st.ok()) return std::unexpected(error(DatabaseError::Kind::queryPreparationFailed));
            st.bindText(1, id);
            // An unknown id would leave the library without a default: roll the clearing back.
            if (st.step() != SQLITE_DONE || sqlite3_changes(db) < 1)
                return std::unexpected(error(DatabaseError::Kind::updateFailed));
            return {};
        });
        if (result) printConsoleLine("✅ Set default blueprint: " + id);
        return result;
    });
}

// Places the draft in the database's own folder. An empty result means there is no database path,
// and callers test for it or let the file operation fail.
std::string DatabaseManager::draftBlueprintPath() const {
    const std::string path = databasePath();
    if (path.empty()) return {};
    return std::filesystem::path(path).parent_path().string() + "/" + std::string(kDraftFileName);
}

// Returns nothing to the caller: each failure, from a missing path to a failed write, ends up in
// the log alone.
void DatabaseManager::saveDraftBlueprint(const Blueprint& blueprint) {
    const auto reportFailure = [](const std::string& cause) {
        CoreDiagnostics::database(DiagnosticSeverity::error, "Failed to write the blueprint draft (" + cause + ")");
    };
    const std::string path = draftBlueprintPath();
    if (path.empty()) {
        reportFailure(logSafeDescription(std::make_error_code(std::errc::no_such_file_or_directory)));
        return;
    }
    std::string bytes;
    // Encoded in full before the file is touched, so a draft that cannot be encoded leaves the
    // earlier one in place.
    try {
        bytes = nlohmann::json(blueprint).dump();
    } catch (const std::exception& failure) {
        reportFailure(logSafeDescription(failure));
        return;
    }
    // Replaced whole, so a failure leaves the old draft as it was.
    if (const auto error = writeFileReplacing(std::filesystem::path(path), bytes))
        reportFailure(logSafeDescription(error));
}

// A missing draft is the normal case and gives an empty result quietly. A file that exists but
// cannot be read as a blueprint gives the same result with a warning.
std::optional<Blueprint> DatabaseManager::loadDraftBlueprint() const {
    const std::string path = draftBlueprintPath();
    if (path.empty()) return std::nullopt;
    auto draft = readJsonFileAs<Blueprint>(path);
    if (!draft) {
        std::error_code error;
        // The error_code overload keeps this check from throwing when the file system cannot
        // answer.
        if (std::filesystem::exists(path, error))
            CoreDiagnostics::database(DiagnosticSeverity::warning, "Draft blueprint unreadable: " + draft.error().reason);
        return std::nullopt;
    }
    return std::move(*draft);
}

// Reports failure by exception, unlike the row functions. remove throws by itself on a file system
// error but returns false for a missing file, so that case is turned into the same exception type.
// An empty draft path ends there too.
void DatabaseManager::deleteDraftBlueprint() {
    const std::filesystem::path path(draftBlueprintPath());
    if (!std::filesystem::remove(path))
        throw std::filesystem::filesystem_error("no blueprint draft", path,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
}

} // namespace vantorel
