#include "support/AtomicFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vantorel {

namespace {

std::error_code lastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

} // namespace

std::error_code writeFileReplacing(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path partial = target;
    partial += ".partial";
    // A stale file, or a link planted at the temporary name, is removed rather than opened: the
    // new file is always one this call created, never a path it followed.
    if (::unlink(partial.c_str()) != 0 && errno != ENOENT) return lastError();
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return lastError();
    std::error_code error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0) error = lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    if (!error) std::filesystem::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    }
    return error;
}

} // namespace vantorel
