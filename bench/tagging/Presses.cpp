// 1,000 presses of moment buttons on a game that already holds 10,000 moments: from the press to
// the moment stored, the screen's moments read again and the strip showing it. Median
// and worst press, measured one by one; the goal is one frame (16 ms) for the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QApplication>
#include <QSettings>

#include "../BenchGoal.h"
#include "../BenchApplication.h"
#include "../database/BenchProject.h"
#include "engines/blueprints/BlueprintStore.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "screens/tagging/ActiveMomentsStrip.h"
#include "screens/tagging/TaggingSession.h"
#include "state/MomentsSession.h"
#include "testing/ManualScheduler.h"
#include "ui/ToastManager.h"

namespace {

using namespace vantorel;

// The application has to exist before qApp is dereferenced, so the ensure call comes first.
QApplication& application() {
    bench::ensureGuiApplication();
    return *qApp;
}

// Twelve buttons that share one colour and duration type and differ only in id and name, so that
// no button is special in the timings.
Blueprint benchBlueprint() {
    Blueprint b;
    b.id = "bench";
    b.name = "Bench";
    b.isDefault = true;
    for (int i = 0; i < 12; ++i) {
        MomentButton m;
        m.id = "id-" + std::to_string(i);
        // These are also the category names fillGame stores, so the moments already in the game
        // belong to the same twelve buttons.
        m.name = m.category = "Button " + std::to_string(i);
        m.color = "2979ff";
        m.durationType = MomentDurationType::eventBased;
        // Button i excludes the one six places on, which excludes it in turn: button 0 names id-6
        // and button 6 names id-0, which gives six pairs.
        m.mutualExclusiveWith = std::vector<std::string>{"id-" + std::to_string((i + 6) % 12)};
        b.moments.push_back(std::move(m));
    }
    return b;
}

// Writes the rows as one string of SQL, each moment with a single label. The game id 'G' must stay
// the one the benchmark's environment returns.
void fillGame(bench::BenchProject& project, int moments) {
    std::string sql;
    for (int i = 0; i < moments; ++i) {
        const std::string id = "M" + std::to_string(i);
        // Starts lie 900 ms apart and each moment lasts 600 ms, so none overlap. Of 10,000, the
        // last runs from 8,999,100 to 8,999,700.
        const std::string start = std::to_string(int64_t{i} * 900);
        sql += "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, duration_ms,"
               " created_at) VALUES ('" + id + "', 'G', 'Button " + std::to_string(i % 12) + "', " + start + ", " +
               start + " + 600, 600, 0);";
        sql += "INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES ('L" + id + "', '" + id +
               "', 'Result', 'Made', 0);";
    }
    project.run(sql);
}

// Sets up the engine, blueprint and session by hand around a filled project, then times each press
// on its own. The objects handed over by reference or pointer are declared before the session that
// uses them, so they outlive it.
void ThousandPressesOnTenThousandMoments(benchmark::State& state) {
    application();
    bench::BenchProject project;
    fillGame(project, 10'000);
    // The settings live in an ini file in a temporary folder, so the run neither reads nor changes
    // the user's own. The folder is declared first and so outlasts them.
    test::TempDir settingsDir;
    auto settings = std::make_shared<QSettings>(QString::fromStdString((settingsDir / "s.ini").string()),
                                                QSettings::IniFormat);
    // The engine runs on a scheduler driven by hand. It is advanced once, after the thousand
    // presses, so that step is in no press's time.
    auto clock = std::make_shared<test::ManualScheduler>();
    MomentBehaviorEngine engine(clock);
    const Blueprint blueprint = benchBlueprint();
    BlueprintStore store;
    store.read = [blueprint] { return std::vector<Blueprint>{blueprint}; };
    ProjectBlueprint projectBlueprint(ProjectBlueprintChoices(settings), &engine, store);
    projectBlueprint.reload();
    MomentsSession session;
    ToastManager toasts;
    double playhead = 9'000;
    TaggingEnvironment env;
    const MomentStore moments(&project.db());
    env.moments = [&moments] { return &moments; };
    env.hasProject = [] { return true; };
    env.gameId = [] { return std::optional<std::string>("G"); };
    // The playhead is captured by reference, so each step of 0.7 in the loop is what the session
    // reads at the next press.
    env.currentTime = [&] { return playhead; };
    TaggingSession tagging(session, engine, projectBlueprint, toasts, env);
    ActiveMomentsStrip strip({});
    strip.resize(320, 200);
    const auto show = [&] {
        strip.setMoments(tagging.runningMoments());
        strip.repaint();
    };
    // The stored moments are loaded before any timing, so the first press does not pay for the
    // first read.
    tagging.loadTags();
    show();

    std::vector<double> millis;
    for (auto _ : state) {
        millis.clear();
        for (int press = 0; press < 1000; ++press) {
            playhead += 0.7;
            // The buttons are taken in turn: press 6 hits the button that excludes the one of
            // press 0, and press 12 comes back to button 0.
            const auto& button = blueprint.moments[static_cast<size_t>(press % 12)];
            const auto began = std::chrono::steady_clock::now();
            tagging.toggleTag(button);
            show();
            millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        }
        clock->advance(1);
    }
    // The first press of each button also builds its toast and strip texts; apart, it shows what
    // the disk costs a press.
    const double worstWarm = *std::ranges::max_element(millis.begin() + 12, millis.end());
    // Sorting loses the order of the presses, so it must follow the search above, which skips the
    // first twelve by position. The median is then element 500 of 1,000.
    std::ranges::sort(millis);
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["worst_ms"] = millis.back();
    state.counters["worst_after_first_presses_ms"] = worstWarm;
    bench::goal(state, "goal_worst_ms", 16);
    state.counters["moments_after"] = static_cast<double>(session.allTags->size());
}
// One iteration is the whole thousand presses. A second would start from the game as the first
// left it, with the playhead further on.
BENCHMARK(ThousandPressesOnTenThousandMoments)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
