#include "platform/sys/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/userdirs.h"

namespace {

struct Value {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> bytes; // strings without their terminating zero
};

// One line of the file, as read; a value line also holds its value and the index of its key's line.
struct Line {
    enum Kind { Key, Entry, Other } kind = Other;
    std::string text;
    std::string ending;  // the bytes that ended it: "\r\n", "\n", or, for a last line, "\r" or none
    std::string keyPath; // Key
    Value value;         // Entry
    size_t keyLine = 0;  // Entry: the index of its key's line
};

// The file as read: its lines, and whether it starts with a UTF-8 byte-order mark (as files saved by
// Windows editors do). The mark is no part of the first line; a write puts it back at the start.
struct SettingsText {
    bool byteOrderMark = false;
    std::vector<Line> lines;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkBytes = sizeof kByteOrderMark - 1;

struct OpenKey {
    std::string path;
    bool open;
};

// The largest settings file read: 1 MiB.
constexpr size_t kRegistryMaxBytes = size_t(1) << 20;

std::vector<OpenKey> gOpenKeys;
std::string gFilePath;
SysWarningSink gWarningSink = nullptr;
SysWarningSink gWarningLog = nullptr;
std::set<std::string> gWarned;
// Without a home there is no place for the file: the values live here, as the file's bytes, for the run.
bool gInMemory = false;
std::vector<uint8_t> gMemoryBytes;

constexpr const char* kNoSettingsFile = "(none: no home folder)";
constexpr const char* kNoHomeWarning =
    "no home folder (HOME is unset or not an absolute path, and the password database gives none for "
    "this user): the settings are kept in memory for this run only, and no settings file is read or "
    "written";

bool sameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The folder of the settings file; empty when there is no home.
std::string configDirectory() {
    const std::string base = sysConfigHome();
    return base.empty() ? std::string() : base + "/vuz";
}

// A warning about a line is given once; one about a failed write every time.
void warn(const std::string& text, bool once = true) {
    if (once && !gWarned.insert(text).second) return;
    if (gWarningSink != nullptr) {
        gWarningSink(text.c_str());
    } else {
        std::fprintf(stderr, "vuz: %s\n", text.c_str());
    }
    if (gWarningLog != nullptr) gWarningLog(text.c_str());
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads "name=type:data"; on failure `why` says what is wrong.
bool parseValue(const std::string& line, Value& v, const char*& why) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) {
        why = "not a value (name=type:data)";
        return false;
    }
    v.name = line.substr(0, eq);
    const std::string rest = line.substr(eq + 1);
    if (rest.rfind("sz:", 0) == 0) {
        v.type = REG_SZ;
        v.bytes.assign(rest.begin() + 3, rest.end());
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long n = std::strtoull(rest.c_str() + 6, &end, 0);
        if (errno != 0 || end == rest.c_str() + 6 || *end != 0 || n > 0xFFFFFFFFull || rest[6] == '-') {
            why = "the dword is not a number from 0 to 0xFFFFFFFF";
            return false;
        }
        v.type = REG_DWORD;
        v.bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        return true;
    }
    if (rest.rfind("hex(", 0) == 0) {
        // T: decimal digits only, up to 0xFFFFFFFF.
        size_t used = 4;
        uint64_t type = 0;
        while (used < rest.size() && rest[used] >= '0' && rest[used] <= '9' && type <= 0xFFFFFFFFull) {
            type = type * 10 + uint64_t(rest[used] - '0');
            ++used;
        }
        if (used == 4 || type > 0xFFFFFFFFull || rest.compare(used, 2, "):") != 0) {
            why = "the type of hex(T) is not a number from 0 to 4294967295";
            return false;
        }
        used += 2;
        v.type = uint32_t(type);
        v.bytes.clear();
        for (size_t i = size_t(used); i < rest.size();) {
            if (rest[i] == ' ') {
                ++i;
                continue;
            }
            if (i + 1 >= rest.size() || hexDigit(rest[i]) < 0 || hexDigit(rest[i + 1]) < 0) {
                why = "the bytes are not two-digit hexadecimal numbers";
                return false;
            }
            v.bytes.push_back(uint8_t(hexDigit(rest[i]) * 16 + hexDigit(rest[i + 1])));
            i += 2;
        }
        return true;
    }
    why = "the type is none of sz:, dword: and hex(N):";
    return false;
}

bool ignorable(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == ';' || line[first] == '#';
}

// The file's lines. False, with a warning, when a file is there but cannot be read (not a regular file,
// larger than kRegistryMaxBytes, a read error): its values are then not used and it is never rewritten.
// Only a mark at the very start is the file's; any other is part of its line.
bool loadFile(SettingsText* out) {
    std::vector<Line>& lines = out->lines;
    lines.clear();
    out->byteOrderMark = false;
    std::vector<uint8_t> bytes;
    std::string reason;
    bool missing = false;
    const char* path = sysRegistryPath();
    if (gInMemory) {
        bytes = gMemoryBytes;
    } else if (!sysReadFile(path, kRegistryMaxBytes, &bytes, &reason, &missing)) {
        if (!missing)
            warn("the settings file " + gFilePath + " cannot be read: " + reason +
                 "; its values are not used");
        return missing;
    }
    out->byteOrderMark = bytes.size() >= kByteOrderMarkBytes &&
                         std::memcmp(bytes.data(), kByteOrderMark, kByteOrderMarkBytes) == 0;
    std::string text;
    bool inKey = false;
    size_t keyLine = 0;
    for (size_t start = out->byteOrderMark ? kByteOrderMarkBytes : 0; start < bytes.size();) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        text.assign(bytes.begin() + start, bytes.begin() + end);
        Line line;
        const bool carriageReturn = !text.empty() && text.back() == '\r';
        if (carriageReturn) text.pop_back();
        const bool lineFeed = end < bytes.size();
        line.ending = carriageReturn ? (lineFeed ? "\r\n" : "\r") : (lineFeed ? "\n" : "");
        start = end + 1;
        line.text = text;
        const char* why = nullptr;
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            line.kind = Line::Key;
            line.keyPath = text.substr(1, text.size() - 2);
            inKey = true;
            keyLine = lines.size();
        } else if (ignorable(text)) {
            line.kind = Line::Other;
        } else if (!inKey) {
            why = "a value before any [key] line";
        } else if (parseValue(text, line.value, why)) {
            line.kind = Line::Entry;
            line.keyLine = keyLine;
        }
        if (why != nullptr)
            warn(std::string(gFilePath) + " line " + std::to_string(lines.size() + 1) + ": " + why +
                 "; the line is kept but not used");
        lines.push_back(std::move(line));
    }
    return true;
}

std::vector<Line> loadFile() {
    SettingsText file;
    loadFile(&file);
    return std::move(file.lines);
}

std::string valueText(const Value& v) {
    std::string out = v.name + '=';
    if (v.type == REG_SZ) {
        out += "sz:" + std::string(v.bytes.begin(), v.bytes.end());
    } else if (v.type == REG_DWORD && v.bytes.size() == 4) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X",
                      unsigned(v.bytes[0] | v.bytes[1] << 8 | v.bytes[2] << 16 | uint32_t(v.bytes[3]) << 24));
        out += std::string("dword:") + text;
    } else {
        out += "hex(" + std::to_string(v.type) + "):";
        for (size_t i = 0; i < v.bytes.size(); ++i) {
            char text[4];
            std::snprintf(text, sizeof text, i == 0 ? "%02x" : " %02x", v.bytes[i]);
            out += text;
        }
    }
    return out;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The line ending of the file's first line that has one; "\n" when none has.
std::string fileEnding(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        if (!l.ending.empty() && l.ending.back() == '\n') return l.ending;
    }
    return "\n";
}

void warnWriteFailed(const std::string& path, int error) {
    warn("cannot write the settings file " + path + ": " + std::strerror(error) + "; it is left as it was",
         false);
}

// Creates the config directory and its parent when needed.
void makeConfigDirectory() {
    const std::string dir = configDirectory();
    const size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0) ::mkdir(dir.substr(0, slash).c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
}

// The file a path names once every symbolic link is followed (the path itself when it is no link, or
// names nothing yet); false, with errno, for a loop of links or a link that cannot be read. Only the
// last component is followed: the links among the folders above it lead to the same folder anyway.
bool followLinks(const std::string& path, std::string* out) {
    // The least number of links a POSIX system must follow (_POSIX_SYMLOOP_MAX is 8); Linux follows 40.
    constexpr int kMaxLinks = 40;
    std::string at = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (links == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        // A link's size is the length of what it holds, where the file system tells it; a buffer
        // that fills up may have cut it short and is doubled.
        std::vector<char> target(st.st_size > 0 ? size_t(st.st_size) + 1 : 256);
        ssize_t n;
        while ((n = ::readlink(at.c_str(), target.data(), target.size())) >= ssize_t(target.size()))
            target.resize(target.size() * 2);
        if (n < 0) return false;
        const std::string link(target.data(), size_t(n));
        const size_t slash = at.rfind('/');
        // A relative link is read from the folder that holds it.
        at = (!link.empty() && link[0] == '/') || slash == std::string::npos ? link
                                                                             : at.substr(0, slash + 1) + link;
    }
    *out = at;
    return true;
}

// Holds the settings file's lock from its construction to its destruction: an exclusive lock on the
// file registry.txt.lock beside it, waited for. Two games (or a game and its set-up) that set values at
// the same time each read, change and write the file whole, so without it one would write back the file
// as it was before the other's value. The lock is a POSIX record lock (fcntl), which every POSIX system
// has (flock is not in POSIX), and which the system lets go when a process ends, however it ends, so no
// stale lock is left to clear. It is taken on a file of its own because the settings file is replaced
// at each write (a lock on the old file would not hold the new one) and because a POSIX lock is let go
// when its process closes any descriptor of the file, as each read of the settings file does. The lock
// file stays in the config folder (removing it would let a waiting process lock a file no one else
// sees); the folder is the game's own, even when the settings file is a link to somewhere else. The lock
// orders processes only: the game writes its settings from one thread.
class SettingsLock {
  public:
    explicit SettingsLock(const std::string& path) {
        fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET; // from the start, length 0: the whole file
        while (::fcntl(fd_, F_SETLKW, &whole) != 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~SettingsLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool held() const { return fd_ >= 0; }
    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

// Writes the lines to a temporary file beside the settings file (beside its target when it is a link,
// so that the link stays) with the old file's permission bits, and renames it over the old one. Every
// line is written with the ending it was read with, so the lines a set does not change keep their
// bytes; only a last line without a line feed that a new line now follows gets one (after a carriage
// return, "\n"; else the file's ending). A file that started with a byte-order mark starts with it again.
bool saveFile(const SettingsText& file) {
    const std::vector<Line>& lines = file.lines;
    const std::string path = sysRegistryPath();
    std::string data = file.byteOrderMark ? kByteOrderMark : "";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& ending = lines[i].ending;
        data += lines[i].text;
        data += ending;
        if (i + 1 < lines.size() && ending.empty()) data += fileEnding(lines);
        if (i + 1 < lines.size() && ending == "\r") data += '\n';
    }
    if (gInMemory) {
        gMemoryBytes.assign(data.begin(), data.end());
        return true;
    }
    std::string target;
    if (!followLinks(path, &target)) {
        warnWriteFailed(path, errno);
        return false;
    }
    // The mode of a new file is mkstemp's, 0600; an old file's is kept.
    struct stat old;
    const bool keepMode = ::stat(target.c_str(), &old) == 0;
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    bool ok = fd >= 0;
    int error = errno;
    if (ok) {
        ok = writeAll(fd, data) && (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0;
        if (!ok) error = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) ::unlink(temp.c_str());
    }
    if (!ok) warnWriteFailed(path, error);
    return ok;
}

const OpenKey* findOpen(SysRegKey key) {
    if (key == 0 || key > gOpenKeys.size() || !gOpenKeys[key - 1].open) return nullptr;
    return &gOpenKeys[key - 1];
}

// The index of the first line holding the value in the open key, or lines.size().
size_t findValue(const std::vector<Line>& lines, const OpenKey& open, const char* name) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.kind == Line::Entry && sameName(lines[l.keyLine].keyPath, open.path.c_str()) &&
            sameName(l.value.name, name))
            return i;
    }
    return lines.size();
}

} // namespace

const char* sysRegistryPath() {
    const std::string dir = configDirectory();
    gInMemory = dir.empty();
    if (gInMemory) warn(kNoHomeWarning);
    gFilePath = gInMemory ? kNoSettingsFile : dir + "/registry.txt";
    return gFilePath.c_str();
}

void sysRegSetWarningSink(SysWarningSink sink) {
    gWarningSink = sink;
}

void sysRegSetWarningLog(SysWarningSink log) {
    gWarningLog = log;
}

void sysRegWarning(const char* text) {
    warn(text);
}

void sysRegistryReset() {
    gOpenKeys.clear();
    gWarned.clear();
    gMemoryBytes.clear();
}

int32_t sysRegCreateKey(const char* keyPath, SysRegKey& out) {
    out = 0;
    if (keyPath == nullptr || std::strchr(keyPath, '\n') != nullptr || std::strchr(keyPath, ']') != nullptr)
        return ERROR_INVALID_PARAMETER;
    for (size_t i = 0; i < gOpenKeys.size(); ++i) {
        if (!gOpenKeys[i].open) {
            gOpenKeys[i] = {keyPath, true};
            out = SysRegKey(i + 1);
            return ERROR_SUCCESS;
        }
    }
    gOpenKeys.push_back({keyPath, true});
    out = SysRegKey(gOpenKeys.size());
    return ERROR_SUCCESS;
}

int32_t sysRegCloseKey(SysRegKey key) {
    if (findOpen(key) == nullptr) return ERROR_INVALID_PARAMETER;
    gOpenKeys[key - 1].open = false;
    return ERROR_SUCCESS;
}

int32_t sysRegQueryValue(SysRegKey key, const char* name, uint32_t& type, uint8_t* data, uint32_t& size) {
    const OpenKey* open = findOpen(key);
    if (open == nullptr || name == nullptr) return ERROR_INVALID_PARAMETER;
    const std::vector<Line> lines = loadFile();
    const size_t at = findValue(lines, *open, name);
    if (at == lines.size()) return ERROR_FILE_NOT_FOUND;
    const Value& v = lines[at].value;
    const uint32_t needed = uint32_t(v.bytes.size()) + (v.type == REG_SZ ? 1u : 0u);
    type = v.type;
    if (data != nullptr && size < needed) {
        size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr) {
        if (!v.bytes.empty()) std::memcpy(data, v.bytes.data(), v.bytes.size());
        if (v.type == REG_SZ) data[v.bytes.size()] = 0;
    }
    size = needed;
    return ERROR_SUCCESS;
}

uint32_t sysRegValueLine(SysRegKey key, const char* name) {
    const OpenKey* open = findOpen(key);
    if (open == nullptr || name == nullptr) return 0;
    const std::vector<Line> lines = loadFile();
    const size_t at = findValue(lines, *open, name);
    return at == lines.size() ? 0 : uint32_t(at + 1);
}

int32_t sysRegSetValue(SysRegKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    const OpenKey* open = findOpen(key);
    if (open == nullptr || name == nullptr || name[0] == 0 || std::strchr(name, '=') != nullptr ||
        std::strchr(name, '\n') != nullptr || (data == nullptr && size != 0))
        return ERROR_INVALID_PARAMETER;
    Line line;
    line.kind = Line::Entry;
    line.value = {name, type, {}};
    Value& v = line.value;
    if (type == REG_SZ) {
        uint32_t n = 0;
        while (n < size && data[n] != 0)
            ++n;
        v.bytes.assign(data, data + n);
        for (uint8_t b : v.bytes) {
            if (b == '\n' || b == '\r') return ERROR_INVALID_PARAMETER;
        }
    } else if (size != 0) {
        v.bytes.assign(data, data + size);
    }
    line.text = valueText(v);
    // The lock is held from the read to the rename, so no other process writes in between.
    std::optional<SettingsLock> lock;
    if (const std::string path = sysRegistryPath(); !gInMemory) {
        makeConfigDirectory();
        lock.emplace(path);
        if (!lock->held()) {
            warnWriteFailed(path, lock->error());
            return ERROR_ACCESS_DENIED;
        }
    }
    SettingsText file;
    std::vector<Line>& lines = file.lines;
    if (!loadFile(&file)) {
        warn("the settings file " + gFilePath + " is not rewritten while it cannot be read", false);
        return ERROR_ACCESS_DENIED;
    }
    const size_t at = findValue(lines, *open, name);
    if (at < lines.size()) {
        line.keyLine = lines[at].keyLine;
        line.ending = lines[at].ending;
        lines[at] = std::move(line);
        return saveFile(file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    // A new value goes after the last line that is not blank of its key (the first of that key's
    // lines, should the file name it twice); a new key goes at the end.
    size_t insert = lines.size();
    bool keyFound = false;
    for (size_t i = 0; i < lines.size() && !keyFound; ++i) {
        if (lines[i].kind != Line::Key || !sameName(lines[i].keyPath, open->path.c_str())) continue;
        keyFound = true;
        insert = i + 1;
        for (size_t j = i + 1; j < lines.size() && lines[j].kind != Line::Key; ++j)
            if (lines[j].text.find_first_not_of(" \t") != std::string::npos) insert = j + 1;
    }
    line.ending = fileEnding(lines);
    if (!keyFound) {
        Line keyLine;
        keyLine.kind = Line::Key;
        keyLine.keyPath = open->path;
        keyLine.text = '[' + open->path + ']';
        keyLine.ending = line.ending;
        lines.push_back(std::move(keyLine));
        insert = lines.size();
    }
    lines.insert(lines.begin() + long(insert), std::move(line));
    return saveFile(file) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}
