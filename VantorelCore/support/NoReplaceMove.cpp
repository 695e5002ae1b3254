#include "support/NoReplaceMove.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::error_code moveErrno() { return {errno, std::generic_category()}; }

// A full copy into a new file that did not exist, flushed before it is closed.
std::error_code copyFlushed(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return moveErrno();
    struct stat info {};
    const int out = ::fstat(in, &info) == 0 ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                                    info.st_mode & 0777)
                                            : -1;
    if (out < 0) {
        const auto error = moveErrno();
        ::close(in);
        return error;
    }
    std::error_code error;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = moveErrno();
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (wrote < 0) {
                if (errno == EINTR) continue;
                error = moveErrno();
                break;
            }
            done += wrote;
        }
        if (error) break;
    }
    if (!error && ::fsync(out) != 0) error = moveErrno();
    if (::close(out) != 0 && !error) error = moveErrno();
    ::close(in);
    return error;
}

std::error_code moveAcrossFileSystems(const fs::path& from, const fs::path& to) {
    const fs::path partial = to.string() + ".partial";
    if (auto error = copyFlushed(from, partial)) {
        if (error != std::errc::file_exists) ::unlink(partial.c_str());
        return error;
    }
    if (::link(partial.c_str(), to.c_str()) != 0) {
        const auto error = moveErrno();
        ::unlink(partial.c_str());
        return error;
    }
    ::unlink(partial.c_str());
    if (::unlink(from.c_str()) != 0) return moveErrno();
    return {};
}

} // namespace

std::error_code moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EXDEV) return moveAcrossFileSystems(from, to);
    if (errno != EINVAL && errno != ENOSYS) return moveErrno();
    // A file system without the no-replace rename: a hard link fails on a taken name as well.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EXDEV) return moveAcrossFileSystems(from, to);
        return moveErrno();
    }
    ::unlink(from.c_str());
    return {};
}

std::optional<fs::path> moveUnderFreeName(const fs::path& file, const fs::path& folder, const std::string& name,
                                          std::error_code* failure) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const fs::path target = name.empty() ? file.filename() : fs::path(name);
    const std::string stem = target.stem().string(), extension = target.extension().string();
    fs::path candidate = folder / target;
    for (int n = 2;; ++n) {
        const auto error = moveWithoutReplacing(file, candidate);
        if (!error) return candidate;
        if (error != std::errc::file_exists || n > 100000) {
            if (failure) *failure = error;
            return std::nullopt;
        }
        candidate = folder / (stem + " " + std::to_string(n) + extension);
    }
}

} // namespace vantorel
