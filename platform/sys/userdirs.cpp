#include "platform/sys/userdirs.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

SysPasswordHomeLookup gPasswordHome = nullptr;

bool absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The home of the process's user in the password database; empty when it has none.
std::string passwordDatabaseHome() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? size_t(hint) : 1024);
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || !absolute(found->pw_dir)) return {};
        return found->pw_dir;
    }
}

// The variable when it holds an absolute path, else `under` in the home; empty without a home.
std::string baseFolder(const char* variable, const char* under) {
    const char* value = std::getenv(variable);
    if (absolute(value)) return value;
    const std::string home = sysUserHome();
    return home.empty() ? std::string() : home + under;
}

} // namespace

std::string sysUserHome() {
    const char* home = std::getenv("HOME");
    if (absolute(home)) return home;
    const std::string found = gPasswordHome != nullptr ? gPasswordHome() : passwordDatabaseHome();
    return absolute(found.c_str()) ? found : std::string();
}

std::string sysConfigHome() {
    return baseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string sysDataHome() {
    return baseFolder("XDG_DATA_HOME", "/.local/share");
}

void sysSetPasswordHomeLookup(SysPasswordHomeLookup lookup) {
    gPasswordHome = lookup;
}
