// Restoring a stored sign-in at start (the keyring read, one refresh, the profile) beside the
// plain cost of its parts, and a hundred callers asking for a token at once.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "../BenchGoal.h"
#include <QCoreApplication>
#include <QEventLoop>

#include "account/AccountSession.h"
#include "app/AccountSetup.h"
#include "platform/keychain/KeychainSecretStore.h"
#include "support/HttpClient.h"
#include "testing/AccountTestLoop.h"
#include "testing/PrivateKeyring.h"
#include "testing/ScriptedAssistantService.h"

using namespace vantorel;
using Clock = std::chrono::steady_clock;

namespace {

// The answer carries the same refresh token as the one stored, so a session that saves it leaves
// the store fit for the next iteration.
const nlohmann::json kPair{{"access_token", "acc"}, {"expires_in", 3600}, {"refresh_token", "ref"}};
const nlohmann::json kMe{{"email", "ann@club.org"}, {"email_verified", true}, {"memberships", nlohmann::json::array()}};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

static void BM_AccountRestoreThroughTheKeyring(benchmark::State& state) {
    test::PrivateKeyring keyring;
    if (!keyring.ready()) return state.SkipWithError("no private keyring (dbus-daemon, gnome-keyring-daemon)");
    test::ScriptedAssistantService service;
    service.on("POST /v1/auth/refresh", {{200, kPair}});
    service.on("GET /v1/users/me", {{200, kMe}});
    auto secrets = std::make_shared<KeychainSecretStore>("app.vantorel.bench");
    secrets->write("ref", SecretKey::refreshToken);

    // The plain parts in the same run: one keyring lookup and one direct request, taken beside
    // each restore so that both see the same load on the machine.
    std::vector<double> plain;
    HttpClient http;
    // One sample covers both parts together, the lookup and then the request, to be set against a
    // whole restore.
    const auto plainOnce = [&] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(secrets->read(SecretKey::refreshToken));
        benchmark::DoNotOptimize(http.postJson(service.base() + "v1/auth/refresh", {{"refresh_token", "ref"}}));
        plain.push_back(millisecondsSince(start));
    };
    for (int i = 0; i < 3; ++i) plainOnce(); // the first answers pay for connecting

    // Writes are timed apart and reported for information; they do not enter the plain cost or the
    // ratio.
    std::vector<double> writes;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        secrets->write("ref", SecretKey::refreshToken);
        writes.push_back(millisecondsSince(start));
    }
    state.counters["keyring_write_ms"] = median(writes);
    // Drops the three warm-up samples, leaving one plain sample for each restore.
    plain.clear();

    std::vector<double> restores;
    for (auto _ : state) {
        // The plain sample and the building of the session stay outside the benchmark's own time.
        // The session is destroyed at the end of the iteration with timing on, so that time
        // includes its teardown while the restores list does not.
        state.PauseTiming();
        plainOnce();
        AccountSession::Configuration configuration;
        configuration.client = AccountClient(service.base());
        configuration.secrets = secrets;
        configuration.hops = AccountSetup::qtHops(); // the application's pool and event loop
        AccountSession session(std::move(configuration));
        state.ResumeTiming();
        bool done = false;
        const auto start = Clock::now();
        // The wait below sleeps until an event arrives, so it relies on the callback being
        // delivered through this thread's event loop; done is a plain bool on the same ground.
        session.restore([&] { done = true; });
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        restores.push_back(millisecondsSince(start));
    }
    const double plainMedian = median(plain);
    state.counters["median_ms"] = median(restores);
    state.counters["worst_ms"] = *std::max_element(restores.begin(), restores.end());
    state.counters["plain_ms"] = plainMedian;
    // Restores of 12 ms against plain parts of 8 ms give 1.5, within the goal of 2. A plain median
    // of 0 reports 0 instead of dividing by it.
    state.counters["x_plain"] = plainMedian > 0 ? median(restores) / plainMedian : 0;
    bench::goal(state, "goal_x_plain", 2.0);
}
// Real time is used because waiting for the keyring and the service costs little CPU time. The
// fixed count also ensures that the worst value has samples to look at.
BENCHMARK(BM_AccountRestoreThroughTheKeyring)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_AccountHundredTokenCallersShareOneRefresh(benchmark::State& state) {
    test::ScriptedAssistantService service;
    service.on("POST /v1/auth/refresh", {{200, kPair}});
    test::AccountTestLoop loop;
    size_t posts = 0;
    for (auto _ : state) {
        // A new store and session each time, so no access token is left from the previous
        // iteration to answer the callers without a refresh.
        auto secrets = std::make_shared<EphemeralSecretStore>();
        secrets->write("ref", SecretKey::refreshToken);
        AccountSession::Configuration configuration;
        configuration.client = AccountClient(service.base());
        configuration.secrets = secrets;
        configuration.hops = loop.hops();
        AccountSession session(std::move(configuration));
        service.forget();
        int answered = 0;
        // All hundred calls are made before the loop is run, so they are waiting together. Failed
        // results count as answers too, and the loop must reach 100 before answered goes out of
        // scope, as the callbacks hold it by reference.
        for (int i = 0; i < 100; ++i) session.currentAccessToken([&](AccountSession::TokenResult) { ++answered; });
        loop.runUntil([&] { return answered == 100; });
        // Overwritten each time, so the counter shows the last iteration's requests, not a sum or
        // a worst case.
        posts = service.seen().size();
    }
    state.counters["refresh_posts"] = double(posts);
    bench::goal(state, "goal_refresh_posts", 1.0);
}
BENCHMARK(BM_AccountHundredTokenCallersShareOneRefresh)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
