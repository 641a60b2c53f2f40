/*
 * Turns game paths into host paths and opens, sizes and reads the files they name. A path goes
 * through sysResolvePath first, which walks it component by component and searches a directory
 * only when the spelling given does not exist. Read-only opens then pass through sysOpenRegular,
 * which yields a descriptor checked to be a regular file; sysFileOpen wraps it in a stream and
 * sysReadFile copies its bytes out. No state is kept between calls, so each call looks at the disk
 * afresh.
 */
#include "platform/sys/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not existing; the directory
    // search can still find the link by its own name.
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case; empty when none.
std::string findWithoutCase(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            // The first match wins in readdir's order, which is not sorted: with both "A.BIN" and
            // "a.bin" present, a request for "A.bin" may get either.
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

std::string sysResolvePath(const char* path) {
    if (path == nullptr) return {};
    std::string in(path);
    for (char& c : in) {
        if (c == '\\') c = '/';
    }
    std::string out;
    size_t pos = 0;
    if (!in.empty() && in[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool resolving = true; // once a component is missing, the rest cannot exist either
    // The bound includes in.size() so that the last component ends the loop by moving pos past the
    // end. "DATA\Intro.bin" with "data/INTRO.BIN" on disk goes "DATA" to "data/", then "Intro.bin"
    // to "data/INTRO.BIN".
    while (pos <= in.size()) {
        size_t next = in.find('/', pos);
        if (next == std::string::npos) next = in.size();
        const std::string part = in.substr(pos, next - pos);
        pos = next + 1;
        // Doubled slashes give empty parts and collapse: "a//b" becomes "a/b".
        if (part.empty()) continue;
        std::string candidate = out + part;
        if (resolving && part != "." && part != ".." && !exists(candidate)) {
            const std::string match = findWithoutCase(out.empty() ? std::string(".") : out, part);
            if (match.empty()) {
                resolving = false;
            } else {
                candidate = out + match;
            }
        }
        out = candidate;
        // The slash is added only where the input had one, so out is ready as the directory for
        // the next search and a trailing slash survives.
        if (next < in.size()) out += '/';
    }
    return out;
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

int sysOpenRegular(const char* path, std::string* why, bool* missing) {
    if (missing != nullptr) *missing = false;
    if (path == nullptr) {
        if (why != nullptr) *why = std::strerror(EINVAL);
        errno = EINVAL;
        return -1;
    }
    const std::string host = sysResolvePath(path);
    const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno before the caller sees it.
        const int error = errno;
        if (why != nullptr) *why = std::strerror(error);
        // ENOTDIR means a component above the name is itself a file, so nothing can exist at that
        // path either.
        if (missing != nullptr) *missing = error == ENOENT || error == ENOTDIR;
        errno = error;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        if (why != nullptr) *why = std::strerror(error);
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        if (why != nullptr) *why = kindOf(st.st_mode);
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int64_t sysFileSize(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    return int64_t(st.st_size);
}

std::FILE* sysFileOpen(const char* path, const char* mode, std::string* why, bool* missing) {
    if (missing != nullptr) *missing = false;
    if (path == nullptr || mode == nullptr) return nullptr;
    const bool readOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (!readOnly) {
        std::FILE* f = std::fopen(sysResolvePath(path).c_str(), mode);
        if (f == nullptr && why != nullptr) *why = std::strerror(errno);
        return f;
    }
    const int fd = sysOpenRegular(path, why, missing);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        if (why != nullptr) *why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool sysReadFile(const char* path, size_t limit, std::vector<uint8_t>* out, std::string* why,
                 bool* missing) {
    out->clear();
    std::string reason;
    const int fd = sysOpenRegular(path, &reason, missing);
    if (fd < 0) {
        if (why != nullptr) *why = reason;
        return false;
    }
    const int64_t size = sysFileSize(fd);
    // The negative test comes first, since -1 cast to unsigned would pass for a huge size.
    if (size < 0 || uint64_t(size) > limit) {
        if (why != nullptr)
            *why = size < 0 ? std::string("its size cannot be told") : "larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return false;
    }
    // One byte more than the size told tells a file that grew while it was read: it is refused too.
    std::vector<uint8_t> bytes(size_t(size) + 1);
    size_t got = 0;
    bool failed = false;
    // read may return fewer bytes than asked, so the loop runs until end of file or until the
    // spare byte is filled.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (failed || got > size_t(size)) {
        if (why != nullptr) *why = failed ? "read error" : "it grew while being read";
        return false;
    }
    // Drops the spare byte; a file that shrank meanwhile is accepted at the length actually read.
    bytes.resize(got);
    *out = std::move(bytes);
    return true;
}
