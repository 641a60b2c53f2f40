#include "platform/sys/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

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

std::FILE* sysFileOpen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(sysResolvePath(path).c_str(), mode);
}
