/*
 * Reads files and JSON text under limits on size and nesting, returning failures as values. A JSON
 * file passes through three stages: its bytes are read up to a cap, the text is scanned for depth,
 * and then the library parses it. Each stage has its own failure kind, so a caller can tell an
 * unreadable file from bad content.
 */
#include "support/JsonReading.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace vantorel {

namespace {

// Owns the descriptor and closes it on every return path. Copying is disabled because two owners
// would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Call directly after the failed system call, before anything else can change errno.
std::error_code lastReadError() { return {errno, std::generic_category()}; }

} // namespace

std::expected<std::string, std::error_code> readFileBytes(const std::filesystem::path& path, uintmax_t maxBytes,
                                                          FinalLink link) {
    const std::string& native = path.native();
    // open stops at the first zero byte, so a path containing one would name a different file from
    // the one given.
    if (native.empty() || native.find('\0') != std::string::npos)
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    // Non-blocking so that a pipe put where a file belongs cannot stall the open.
    const FileDescriptor fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                                                       (link == FinalLink::refuse ? O_NOFOLLOW : 0)));
    if (fd.get() < 0) return std::unexpected(lastReadError());
    struct stat info{};
    // The type and size come from the open descriptor, so they describe the file being read even
    // if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(lastReadError());
    if (S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    if (!S_ISREG(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_supported));
    // The sign is tested before the cast, which would turn a negative size into a huge one. A file
    // of exactly maxBytes is accepted.
    if (info.st_size < 0 || static_cast<uintmax_t>(info.st_size) > maxBytes)
        return std::unexpected(std::make_error_code(std::errc::file_too_large));

    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(lastReadError());
        }
        if (got == 0) break;
        // With a cap of 100 and 60 bytes held, a read of 40 is accepted and one of 41 fails.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) // grew while being read
            return std::unexpected(std::make_error_code(std::errc::file_too_large));
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// A single pass that counts open brackets outside strings, without judging whether the text is
// valid. With a limit of 1, "[[1]]" returns true at the second bracket, while the brackets in
// ["[["] count once.
bool jsonNestsDeeperThan(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash covers exactly one following character, so an escaped quote does not end
            // the string and an escaped backslash does not escape the quote after it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth) return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not wrap the unsigned depth; the parser rejects such
            // text later.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return false;
}

std::expected<nlohmann::json, JsonReadFailure> parseJson(std::string_view text, size_t maxDepth) {
    if (jsonNestsDeeperThan(text, maxDepth))
        return std::unexpected(JsonReadFailure{JsonReadFailure::Kind::tooDeep,
                                               fmt::format("JSON nested deeper than {} levels", maxDepth)});
    // parse_error derives from std::exception, so its handler must come first to keep the byte
    // position and leave out the library's text.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& failure) {
        // The library's own text quotes what it last read, which may be the user's words.
        return std::unexpected(
            JsonReadFailure{JsonReadFailure::Kind::notJson, fmt::format("not valid JSON at byte {}", failure.byte)});
    } catch (const std::exception& failure) {
        // Not only parse errors: a number beyond the double range is an out_of_range.
        return std::unexpected(JsonReadFailure{JsonReadFailure::Kind::notJson, failure.what()});
    }
}

// Both too much nesting and invalid text give a discarded value, so the caller tests
// is_discarded() and cannot tell the two apart.
nlohmann::json parseJsonOrDiscarded(std::string_view text, size_t maxDepth) {
    if (jsonNestsDeeperThan(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

std::expected<nlohmann::json, JsonReadFailure> readJsonFile(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return std::unexpected(JsonReadFailure{JsonReadFailure::Kind::unreadable, bytes.error().message()});
    return parseJson(*bytes);
}

} // namespace vantorel
