#pragma once

#include <QPointer>

#include <filesystem>
#include <utility>

#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/FootageVideo.h"
#include "engines/playback/ProjectVideoSource.h"

namespace vantorel {

// Where the compare cover's videos come from: a camera angle of each source's game through the
// window's footage cache, or each source's own file (playbook clips).
struct CompareFootage {
    QPointer<BuiltGameFootage> built;
    GameVideoSource videos; // none: no game footage
    std::filesystem::path bundle;
    bool files = false;

    // `games` must outlive the footage; a window's store does.
    static CompareFootage games(BuiltGameFootage* built, const GameStore& games, std::filesystem::path bundle) {
        return {built, projectVideoSource(games), std::move(bundle), false};
    }
    // Without a database, no game footage.
    static CompareFootage games(BuiltGameFootage* built, DatabaseManager* database, std::filesystem::path bundle) {
        return {built, database ? projectVideoSource(*database) : GameVideoSource(), std::move(bundle), false};
    }
    static CompareFootage clipFiles() { return {{}, {}, {}, true}; }
};

} // namespace vantorel
