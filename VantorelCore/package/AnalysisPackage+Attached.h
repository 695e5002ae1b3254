/*
 * Runs a callable while a second database file is attached as the schema "package", then detaches
 * it and hands back the callable's result.
 */
#pragma once

// The template part of AnalysisPackage.h.

namespace vantorel::AnalysisPackage {

// The body must return a std::expected; its value type becomes this function's.
template <typename Body>
auto attached(const std::filesystem::path& file, sqlite3* db, Body&& body)
    -> std::expected<typename std::invoke_result_t<Body&, const std::string&>::value_type, Failure> {
    if (!attach(file, db)) return std::unexpected(Failure::plain(Failure::Kind::unreadable));
    const std::string schema = "package";
    auto result = body(schema);
    detach(db);
    return result;
}

} // namespace vantorel::AnalysisPackage
