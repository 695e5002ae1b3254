#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointF>

#include <nlohmann/json.hpp>

namespace vantorel::drawing_data {

// Reading a drawing's stored data object, which other builds and machines also write: a member
// of the wrong type reads as missing, never as a failure.
const nlohmann::json* member(const nlohmann::json& object, const char* key);
std::optional<QPointF> point(const nlohmann::json* value);
// A JSON array of objects, its non-point elements dropped; none for anything else.
std::optional<std::vector<QPointF>> points(const nlohmann::json* value);
std::optional<double> number(const nlohmann::json* value);
std::optional<std::string> text(const nlohmann::json* value);
std::optional<bool> flag(const nlohmann::json* value);

// The four corners of a drawing stored by its corners: whether it is (a "corners" array of
// objects), and the corners themselves, none unless there are exactly four.
bool hasCornerList(const nlohmann::json& data);
std::optional<std::vector<QPointF>> fourCorners(const nlohmann::json& data);

// The corners of a drawing of a kind stored by its corners now and by other members before:
// its four corners, or what `olderForm` reads from data without a corner list.
template <typename OlderForm>
std::optional<std::vector<QPointF>> storedCorners(const nlohmann::json& data, OlderForm&& olderForm) {
    if (hasCornerList(data)) return fourCorners(data);
    return olderForm();
}

} // namespace vantorel::drawing_data
