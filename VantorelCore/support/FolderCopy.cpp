/*
 * Copies a folder tree of plain folders and files, counting whatever else it finds as skipped. The
 * walk creates each folder before visiting its contents, so the parent exists when a file is
 * copied. Each file's type is checked twice, once during the walk and again on the opened
 * descriptor, because the entry can change in between.
 */
#include "support/FolderCopy.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// An error code of 0 would read as success, so a failure that left errno at 0 is reported as EIO.
std::error_code lastCopyError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Copies one file, opened without following a link and without blocking on a pipe; false in
// `copied` when the source turned out not to be a regular file.
std::error_code copyRegularFile(const fs::path& from, const fs::path& to, bool& copied) {
    copied = false;
    Descriptor source{::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    // With O_NOFOLLOW, ELOOP means the last path part is a link. That is no failure: `copied`
    // stays false and the caller counts a skip.
    if (source.fd < 0) return errno == ELOOP ? std::error_code{} : lastCopyError();
    struct stat status {};
    if (::fstat(source.fd, &status) != 0) return lastCopyError();
    if (!S_ISREG(status.st_mode)) return {};
    // O_EXCL makes an existing destination file an error instead of overwriting it. The source's
    // permissions are not carried over.
    Descriptor target{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (target.fd < 0) return lastCopyError();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(source.fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastCopyError();
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            // write may take fewer bytes than offered, so the loop goes on from `done` until the
            // whole block is out.
            const ssize_t put = ::write(target.fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return lastCopyError();
            }
            done += put;
        }
    }
    copied = true;
    return {};
}

} // namespace

FolderCopyResult copyRegularTree(const fs::path& from, const fs::path& to) {
    FolderCopyResult result;
    // symlink_status does not follow links, so a `from` that is itself a link to a folder is
    // refused.
    if (!fs::is_directory(fs::symlink_status(from, result.error))) {
        if (!result.error) result.error = std::make_error_code(std::errc::not_a_directory);
        return result;
    }
    fs::create_directories(to, result.error);
    if (result.error) return result;
    fs::recursive_directory_iterator walk(from, fs::directory_options::none, result.error);
    for (const fs::recursive_directory_iterator end; !result.error && walk != end; walk.increment(result.error)) {
        // With `from` "a" and `to` "out", the entry "a/b/c.txt" goes to "out/b/c.txt".
        const auto destination = to / walk->path().lexically_relative(from);
        const auto status = walk->symlink_status(result.error);
        if (result.error) break;
        if (fs::is_directory(status)) {
            fs::create_directory(destination, result.error);
        } else if (fs::is_regular_file(status)) {
            bool copied = false;
            result.error = copyRegularFile(walk->path(), destination, copied);
            if (!copied && !result.error) ++result.skipped;
        } else {
            ++result.skipped;
        }
    }
    return result;
}

} // namespace vantorel
