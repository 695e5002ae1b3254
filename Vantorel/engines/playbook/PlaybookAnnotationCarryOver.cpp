/*
 * Searches project databases for old playbook drawings and pairs each with a playlist clip by
 * time. For each database, search takes the games and rows from readProject, asks uniqueClip for
 * the clip, and keeps track of whether an unread database could still hide something. The rows
 * stay in game time through all of this. rekey is a separate step for after a row has been decoded
 * into an annotation, and moves it onto the clip.
 */
#include "engines/playbook/PlaybookAnnotationCarryOver.h"

#include <algorithm>

#include <sqlite3.h>

#include "container/ReadOnlyDatabase.h"
#include "database/Statement.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "records/AnnotationKeys.h"

namespace vantorel::PlaybookAnnotationCarryOver {

namespace {

constexpr const char* kPlaybookLegacyRowsQuery =
    "SELECT annotation_id, video_id, annotation_type, annotation_data, start_time_ms,\n"
    "       end_time_ms, color, stroke_width, opacity, is_visible, is_locked\n"
    "FROM annotations WHERE angle_id = 'playbook_0' ORDER BY created_at ASC";

// Reads the columns by position, so the order here and in the query's SELECT list must change
// together.
LegacyRow playbookLegacyRow(const Statement& row) {
    LegacyRow legacy;
    legacy.id = row.optionalText(0);
    legacy.videoId = row.optionalText(1);
    legacy.type = row.optionalText(2);
    legacy.data = row.optionalText(3);
    legacy.startMs = row.int64(4);
    legacy.endMs = row.int64(5);
    legacy.color = row.optionalText(6);
    legacy.strokeWidth = row.real(7);
    legacy.opacity = row.real(8);
    // A NULL flag counts as false, as does a number other than 1.
    legacy.isVisible = !row.isNull(9) && row.int64(9) == 1;
    legacy.isLocked = !row.isNull(10) && row.int64(10) == 1;
    return legacy;
}

// Subtracts without wrapping: 65000 by 60000 gives 5000. An overflow stops at the end it ran
// towards, INT64_MIN when a positive amount is taken off and INT64_MAX when a negative one is.
int64_t shiftedByClipStart(int64_t ms, int64_t by) {
    int64_t result = 0;
    return __builtin_sub_overflow(ms, by, &result) ? (by > 0 ? INT64_MIN : INT64_MAX) : result;
}

} // namespace

AnnotationRow LegacyRow::row() const {
    AnnotationRow row{{"angleId", AnnotationSharedFields::playbookAngleId},
                      {"startTimeMs", startMs},
                      {"endTimeMs", endMs},
                      {"strokeWidth", strokeWidth},
                      {"opacity", opacity},
                      {"isVisible", isVisible},
                      {"isLocked", isLocked}};
    // Absent text leaves its key out of the row, so a reader can tell it from a value that was
    // stored.
    const auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value) row[key] = *value;
    };
    put("id", id);
    put("videoId", videoId);
    put("type", type);
    put("data", data);
    put("color", color);
    return row;
}

ProjectOutcome readProject(const std::filesystem::path& database) {
    const Connection connection = openDatabaseReadOnly(database);
    sqlite3* db = connection.handle();
    if (!db) return Unreadable{};
    std::set<std::string> games;
    {
        Statement query(db, "SELECT game_id FROM games");
        if (query.ok()) {
            int step = SQLITE_ROW;
            while ((step = query.step()) == SQLITE_ROW)
                if (!query.isNull(0)) games.insert(query.text(0));
            // Ending on anything but SQLITE_DONE means the list was cut short, and a partial list
            // of games must not pass for the whole.
            if (step != SQLITE_DONE) return Unreadable{};
        } else if (query.prepareResult() != SQLITE_ERROR) {
            // Preparing gives SQLITE_ERROR when the table does not exist, which counts as a
            // project without games. Other codes, such as a busy or damaged file, say nothing
            // about its content.
            return Unreadable{};
        }
    }
    if (games.empty()) return NoGames{};
    ProjectDrawings drawings{std::move(games), {}};
    Statement query(db, kPlaybookLegacyRowsQuery);
    if (!query.ok()) {
        if (query.prepareResult() == SQLITE_ERROR) return drawings; // no annotations table
        return Unreadable{};
    }
    int step = SQLITE_ROW;
    while ((step = query.step()) == SQLITE_ROW) drawings.rows.push_back(playbookLegacyRow(query));
    if (step != SQLITE_DONE) return Unreadable{};
    return drawings;
}

// The time is all that is known of a drawing here, so clips of two different games in one project
// clash as well. With clips at 0–5000 and 4000–9000, a time of 3000 gives the first and 4500 gives
// none.
std::optional<ClipSpan> uniqueClip(int64_t atMs, const std::set<std::string>& games, const std::vector<ClipSpan>& spans) {
    std::optional<ClipSpan> match;
    for (const auto& span : spans) {
        if (span.gameId.empty() || !games.contains(span.gameId) || atMs < span.startMs || atMs >= span.endMs) continue;
        if (match) return std::nullopt; // overlapping clips of one game: no telling which
        match = span;
    }
    return match;
}

SearchResult search(const std::vector<std::filesystem::path>& databases, const std::vector<ClipSpan>& spans) {
    std::set<std::string> wanted;
    for (const auto& span : spans)
        if (!span.gameId.empty()) wanted.insert(span.gameId);
    SearchResult result;
    // Without a game to look for no database is opened, and the result counts as complete.
    if (wanted.empty()) return result;
    std::set<std::string> covered;
    bool readable = true;
    for (const auto& database : databases) {
        const auto outcome = readProject(database);
        if (std::holds_alternative<Unreadable>(outcome)) {
            readable = false;
            continue;
        }
        const auto* project = std::get_if<ProjectDrawings>(&outcome);
        if (!project) continue;
        covered.insert(project->games.begin(), project->games.end());
        for (const auto& row : project->rows)
            if (const auto span = uniqueClip(row.startMs, project->games, spans))
                result.found.push_back({span->index, row});
    }
    // With games A and B wanted and one database unreadable, the search is still complete if the
    // others held both. Both sides are std::set, which gives std::ranges::includes the sorted
    // input it needs.
    result.complete = readable || std::ranges::includes(covered, wanted);
    return result;
}

// For a clip starting at 60000, a drawing at 58000–65000 becomes 0–5000: the start stops at 0 and
// the end never falls before the start.
void rekey(Annotation& drawing, const std::string& itemId, int64_t clipStartMs) {
    drawing.angleId = AnnotationSharedFields::playbookItemKey(itemId);
    drawing.startTimeMs = std::max<int64_t>(0, shiftedByClipStart(drawing.startTimeMs, clipStartMs));
    // An end of 0 stays 0; shifted, it would be raised to the new start and could no longer be
    // told apart.
    if (drawing.endTimeMs != 0)
        drawing.endTimeMs = std::max(drawing.startTimeMs, shiftedByClipStart(drawing.endTimeMs, clipStartMs));
    for (auto& keyframe : drawing.keyframes)
        keyframe.timestamp = std::max(0.0, keyframe.timestamp - static_cast<double>(clipStartMs));
    if (auto* measurable = drawing.measurable(); measurable && measurable->calibration()) {
        auto calibration = *measurable->calibration();
        calibration.frameStartMs = std::max<int64_t>(0, shiftedByClipStart(calibration.frameStartMs, clipStartMs));
        measurable->setCalibration(calibration);
    }
    if (auto* move = dynamic_cast<PlayerMoveAnnotation*>(&drawing); move && move->cutout)
        move->cutout->frameMs = shiftedByClipStart(move->cutout->frameMs, clipStartMs);
}

} // namespace vantorel::PlaybookAnnotationCarryOver
