#include "platform/sys/files.h"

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
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case; empty when none.
std::string findWithoutCase(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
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
    while (pos <= in.size()) {
        size_t next = in.find('/', pos);
        if (next == std::string::npos) next = in.size();
        const std::string part = in.substr(pos, next - pos);
        pos = next + 1;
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

std::FILE* sysFileOpen(const char* path, const char* mode, std::string* why) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const std::string host = sysResolvePath(path);
    const bool readOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (!readOnly) {
        std::FILE* f = std::fopen(host.c_str(), mode);
        if (f == nullptr && why != nullptr) *why = std::strerror(errno);
        return f;
    }
    // Opened without blocking (a FIFO with no writer would wait forever), then checked on the descriptor
    // itself, so that what is read is what was checked.
    const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why != nullptr) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why != nullptr) *why = ::fstat(fd, &st) != 0 ? std::strerror(errno) : kindOf(st.st_mode);
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        if (why != nullptr) *why = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

bool sysReadFile(const char* path, std::vector<uint8_t>* out, std::string* why) {
    out->clear();
    std::FILE* f = sysFileOpen(path, "rb", why);
    if (f == nullptr) return false;
    uint8_t piece[65536];
    size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, f)) > 0)
        out->insert(out->end(), piece, piece + got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *why = "read error";
        out->clear();
        return false;
    }
    return true;
}
