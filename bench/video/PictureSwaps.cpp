// A hundred swaps of 1080p30 files in one picture: time from opening the new file to its picture
// being shown, against a plain player's open to first frame in the same run, and blank frames.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>
#include <vector>

#include "../media/BenchSupport.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "screens/video/PlayerPicture.h"

using namespace vantorel;

namespace {

// Both benchmarks divide by the passes they counted, so changing this alters the sample size and
// not the unit of the results.
constexpr int kSwaps = 100;
const QSize kViewSize(960, 540);

MediaPlayer::Options silentPicture() { return {MediaPlayer::VideoOutput::render, QStringLiteral("null")}; }

// Two different test patterns of the same size, rate, length and encoding, so going from one to
// the other changes the picture and not the decoding work. `-g 30` at 30 fps puts key frames at
// most a second apart.
std::vector<std::filesystem::path> footage() {
    return {test::TestMedia::make("bench-swap-a.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 "
                                                      "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p"),
            test::TestMedia::make("bench-swap-b.mp4", "-f lavfi -i testsrc=size=1920x1080:rate=30:duration=10 "
                                                      "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p")};
}

} // namespace

// The baseline: each pass builds a new player and renderer, and the clock starts after both exist,
// so only the load up to the first rendered frame is timed.
static void PlainLoadToFirstFrame(benchmark::State& state) {
    bench::ensureApplication();
    const auto files = footage();
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSwaps; ++i) {
            MediaPlayer player(silentPicture());
            SoftwareVideoRenderer renderer(&player);
            renderer.setTargetSize(kViewSize);
            QElapsedTimer clock;
            clock.start();
            player.load(QString::fromStdString(files[static_cast<size_t>(i % 2)].string()));
            bench::runUntil([&] { return renderer.frameCount() > 0; }, 10'000);
            total += static_cast<double>(clock.nsecsElapsed()) / 1e6;
            ++n;
        }
    }
    state.counters["ms_to_first_frame"] = total / n;
}
// One iteration already holds all the loads, so the figure to read is the counter's mean; the
// reported time is that of the whole run.
BENCHMARK(PlainLoadToFirstFrame)->Iterations(1)->Unit(benchmark::kSecond);

static void SwapsInOnePicture(benchmark::State& state) {
    bench::ensureApplication();
    const auto files = footage();
    double total = 0;
    int n = 0;
    int blanks = 0;
    for (auto _ : state) {
        PlayerPicture picture;
        picture.setTargetSize(kViewSize);
        bool shown = false;
        // A null image counts as blank only once a picture has been shown, so the empty start is
        // left out. `shown` is never reset, so a null image reported during any later swap adds
        // one.
        QObject::connect(&picture, &PlayerPicture::changed, [&] {
            if (picture.image().isNull()) blanks += shown ? 1 : 0;
            else shown = true;
        });
        std::vector<std::unique_ptr<MediaPlayer>> players;
        // Runs from 0 to 100 inclusive: 101 shows make 100 swaps.
        for (int i = 0; i <= kSwaps; ++i) {
            auto player = std::make_unique<MediaPlayer>(silentPicture());
            MediaPlayer* raw = player.get();
            QElapsedTimer clock;
            clock.start();
            picture.show(raw, true); // before it opens its file, so its picture is ready
            raw->load(QString::fromStdString(files[static_cast<size_t>(i % 2)].string()));
            // Both conditions are needed: the image left by the previous player is not null
            // either, so that test alone could end the wait before the swap.
            bench::runUntil([&] { return picture.currentPlayer() == raw && !picture.image().isNull(); }, 10'000);
            if (i > 0) { // the first show has nothing to swap from
                total += static_cast<double>(clock.nsecsElapsed()) / 1e6;
                ++n;
            }
            players.push_back(std::move(player));
            // The player just replaced is kept for one more round, since its picture may stay up
            // until the new one is ready. With i = 2 the list reaches three and player 0 goes,
            // after the swap from 1 to 2 has been waited for.
            if (players.size() > 2) players.erase(players.begin());
        }
    }
    state.counters["ms_to_new_picture"] = total / n;
    state.counters["blank_frames"] = blanks;
}
BENCHMARK(SwapsInOnePicture)->Iterations(1)->Unit(benchmark::kSecond);
