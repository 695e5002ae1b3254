/*
 * Builds clips on demand by running ffmpeg through the shell and keeps them in one media folder,
 * where a clip found by name is returned without encoding. A geq expression stamps each frame's
 * number into its top band. The undecodable clip is patched from the bytes of the standard one, so
 * asking for it may encode that one first.
 */
#include "testing/TestMedia.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>
#include <unistd.h>

namespace vantorel::test {

namespace {

std::filesystem::path mediaFolder() {
    const char* dir = std::getenv("VANTOREL_TEST_MEDIA_DIR");
    std::filesystem::path folder = dir ? std::filesystem::path(dir) : std::filesystem::path(VANTOREL_TEST_MEDIA_DIR_DEFAULT);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

std::string TestMedia::ffmpegProgram() {
    const char* program = std::getenv("VANTOREL_FFMPEG");
    return program ? program : VANTOREL_FFMPEG_DEFAULT;
}

// Rate and length are part of the name, so each pair gets its own file. Blocks of 20 pixels let 16
// bits fill the 320-pixel width exactly.
std::filesystem::path TestMedia::numberedClip(int framesPerSecond, int seconds) {
    return make(fmt::format("numbered-{}fps-{}s.mp4", framesPerSecond, seconds),
                fmt::format("-f lavfi -i testsrc2=size=320x180:rate={0}:duration={1} -vf \"{2}\" "
                            "-c:v libx264 -preset veryfast -g {0} -pix_fmt yuv420p -an",
                            framesPerSecond, seconds, frameIndexFilter(20)));
}

std::string TestMedia::frameIndexFilter(int blockSize) {
    // Luma of the top band is the bit of N for the block under the pixel; chroma there is neutral.
    const std::string band = fmt::format("lt(Y,{}*SH)", blockSize);
    // For N=5 and blocks of 40, X=90 lies in block 2: floor(5/4)=1 is odd, so white; X=50 lies in
    // block 1: floor(5/2)=2 is even, so black. SW and SH scale the block to the plane being
    // filtered, 0.5 for 4:2:0 chroma.
    const std::string bit = fmt::format("mod(floor(N/pow(2,floor(X/({}*SW)))),2)", blockSize);
    return fmt::format("geq=lum='if({0},255*{1},lum(X,Y))':cb='if({0},128,cb(X,Y))':cr='if({0},128,cr(X,Y))'",
                       band, bit);
}

std::filesystem::path TestMedia::make(const std::string& name, const std::string& ffmpegArguments) {
    const auto target = mediaFolder() / name;
    // Only the name is compared: changed arguments under an old name still return the old file.
    if (std::filesystem::exists(target)) return target;
    // Another test program may be making the same file: write privately, then rename into place.
    const auto partial = target.parent_path() / fmt::format("{}.{}.partial{}", target.stem().string(), getpid(),
                                                            target.extension().string());
    // Input comes from /dev/null so that ffmpeg cannot read keys from the terminal running the
    // tests.
    const std::string command = fmt::format("'{}' -hide_banner -loglevel error -y {} '{}' </dev/null",
                                            ffmpegProgram(), ffmpegArguments, partial.string());
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove(partial);
        throw std::runtime_error("ffmpeg failed: " + command);
    }
    std::filesystem::rename(partial, target);
    return target;
}

std::filesystem::path TestMedia::standardClip() {
    return make("standard-640x360-5s.mp4",
                fmt::format("-f lavfi -i testsrc2=size=640x360:rate=30:duration=5 "
                            "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 "
                            "-vf \"{}\" -c:v libx264 -preset veryfast -crf 18 -g 30 -pix_fmt yuv420p "
                            "-c:a aac -b:a 96k -shortest -movflags +faststart",
                            frameIndexFilter()));
}

std::filesystem::path TestMedia::undecodableClip() {
    const auto target = mediaFolder() / "undecodable-vvc1-640x360-5s.mp4";
    if (std::filesystem::exists(target)) return target;
    std::ifstream in(standardClip(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sample description names the codec; the file type box before it names "avc1" too.
    const auto table = bytes.find("stsd");
    // Searching from "stsd" onwards skips the earlier "avc1"; npos is carried through when there
    // is no such table.
    const auto entry = table == std::string::npos ? table : bytes.find("avc1", table);
    if (entry == std::string::npos) throw std::runtime_error("the standard clip has no avc1 sample entry");
    // Both names have four bytes, so the box sizes and sample offsets in the file stay right.
    bytes.replace(entry, 4, "vvc1");
    const auto partial = target.parent_path() / fmt::format("undecodable.{}.partial.mp4", getpid());
    std::ofstream(partial, std::ios::binary) << bytes;
    std::filesystem::rename(partial, target);
    return target;
}

} // namespace vantorel::test
