#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel::test {

// What a written movie holds, read back by decoding it whole.
struct DecodedMovie {
    std::vector<int> frames; // stamped indices (TestMedia), in order
    bool hasAudio = false;
    int64_t audioSamples = 0;
    int audioRate = 0;
    float loudest = 0;
    double durationSeconds = 0;
    int width = 0;
    int height = 0;
    std::string brand;             // "qt  " for QuickTime, "isom" for MPEG-4
    std::vector<int> leftEdgeLuma; // per frame, middle row, first column

    static DecodedMovie of(const std::filesystem::path& file);
    // The frames with each run of one repeated frame as one: what a movie at a higher frame rate
    // than its source shows.
    std::vector<int> shownFrames() const;
    // Mean brightness (0…255) of the bottom `rows` rows of the frame on screen at `seconds`; -1
    // when it does not decode.
    static double bottomBrightness(const std::filesystem::path& file, double seconds, int rows);
    // The bytes of every packet of the first picture stream, in file order, and that stream's
    // codec ("h264"): a copied movie's packets are all among its source's.
    static std::vector<std::string> picturePackets(const std::filesystem::path& file, std::string* codec = nullptr);
};

// 0, 1, … as a list: from ≤ i < to.
std::vector<int> indexRange(int from, int to);

} // namespace vantorel::test
