/*
 * Wraps POSIX file calls so that a save is either replaced whole or left as it was, and reports
 * failures through false and errno. A write goes through a temporary file whose name carries the
 * target, the process id and a counter; the cleanup functions take that same name apart to find
 * the target and see whether its writer still runs. Paths go through sysResolvePath before the
 * system sees them, except in the bounded read, which hands its path to sysOpenRegular. The write
 * limit, the replace hook and the name counter are plain globals without a lock.
 */
#include "platform/sys/savedisk.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/files.h"

namespace {

// Counts down across calls as bytes are written, so one limit can span several files; a negative
// value turns the check off.
int64_t writeLimit = -1;
std::function<void()> replaceHook;
// Tells apart the temporary files of one process's writes.
uint32_t temporaryCounter = 0;
constexpr int kTemporaryTries = 100;

// write(2) with the test limit applied: past the limit it fails as a full disk does.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. With a
    // limit of 10 and 25 bytes to write, the first pass writes 10 and the second fails with
    // ENOSPC, leaving a partial file as a full disk would.
    while (size > 0) {
        size_t chunk = size;
        if (writeLimit >= 0) {
            if (writeLimit == 0) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min<size_t>(chunk, size_t(writeLimit));
        }
        const ssize_t n = ::write(fd, data, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (writeLimit >= 0) writeLimit -= n;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The directory part of a host path ("." when it has none).
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

bool sysReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>* out, bool* tooLong) {
    *tooLong = false;
    out->clear();
    const int fd = sysOpenRegular(path);
    if (fd < 0) return false;
    // One byte more than the limit tells a file that is too long.
    std::vector<uint8_t> bytes(limit + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the read's error is put back after it. The caller's
            // vector stays empty on this path.
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // With a limit of 4 and a file of 6 bytes, 5 are read, tooLong is set and the first 4 are
    // handed back; the call still returns true.
    if (got > limit) {
        *tooLong = true;
        got = limit;
    }
    bytes.resize(got);
    *out = std::move(bytes);
    return true;
}

bool sysWriteFileReplacing(const char* path, const void* data, size_t size) {
    const std::string target = sysResolvePath(path);
    // A name of this write's own, created only if no file has it: a name in use (another game's file,
    // or one left by a process that had this id before) is passed over, never truncated.
    std::string temp;
    int fd = -1;
    for (int tries = 0; tries < kTemporaryTries && fd < 0; ++tries) {
        temp = target + "." + std::to_string(::getpid()) + "." + std::to_string(temporaryCounter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already in use is worth another try with the next counter; any other error
        // would meet the next name too.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The data is flushed before the rename, or a crash could leave the target's name on a file
    // whose contents never reached the disk.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // A failed close counts as a failed write, but an earlier error is kept as the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && replaceHook) {
        // The hook is moved out and cleared before it is called, so a write made inside it does
        // not run it again.
        const std::function<void()> hook = std::move(replaceHook);
        replaceHook = nullptr;
        hook();
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced here, so a failure to open or flush the directory does not
    // turn the result into false.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Works from the end of the name: "a.vuz.412.3.tmp" loses ".tmp", then ".3" and ".412", giving
// "a.vuz". With only one run of digits, as in "a.5.tmp", nothing more is cut and the target is
// "a.5".
bool sysTemporaryTarget(const std::string& fileName, std::string* target) {
    constexpr size_t kSuffix = 4; // ".tmp"
    if (fileName.size() <= kSuffix || strcasecmp(fileName.c_str() + fileName.size() - kSuffix, ".tmp") != 0)
        return false;
    std::string stem = fileName.substr(0, fileName.size() - kSuffix);
    // "<target>.<pid>.<n>": two runs of digits after the target; without them, an earlier build's name.
    const auto digitsAfterDot = [](const std::string& s, size_t* dot) {
        const size_t at = s.rfind('.');
        if (at == std::string::npos || at + 1 == s.size()) return false;
        for (size_t i = at + 1; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') return false;
        *dot = at;
        return true;
    };
    size_t counterDot = 0, pidDot = 0;
    if (digitsAfterDot(stem, &counterDot) && digitsAfterDot(stem.substr(0, counterDot), &pidDot))
        stem.resize(pidDot);
    // A name such as ".412.3.tmp" has nothing before its numbers, so it is no temporary file of
    // ours.
    if (stem.empty()) return false;
    *target = stem;
    return true;
}

bool sysTemporaryAbandoned(const char* path) {
    const std::string host = sysResolvePath(path);
    const std::string name = host.substr(host.rfind('/') + 1);
    std::string target;
    if (!sysTemporaryTarget(name, &target)) return false;
    // The writer's process id: the first run of digits after the target.
    const std::string ids = name.substr(target.size());
    // For "a.vuz.412.3.tmp" the rest is ".412.3.tmp"; atoll skips the dot and stops at the next
    // one, giving 412. For "a.vuz.tmp" it reads "tmp" and gives 0, which leaves only the age to
    // decide.
    const long long pid = ids.empty() ? 0 : std::atoll(ids.c_str() + 1);
    // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does, under
    // another user.
    if (pid > 0 && pid <= INT32_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) return false;
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A file dated in the future gives a negative age and so is not abandoned.
    return int64_t(now.tv_sec) - int64_t(st.st_mtim.tv_sec) > kTemporaryAbandonSeconds;
}

void sysSetReplaceHook(std::function<void()> hook) {
    replaceHook = std::move(hook);
}

std::vector<std::string> sysFilesNamedWithoutCase(const char* directory, const char* name) {
    std::vector<std::string> names;
    if (!sysListDirectory(directory, &names)) return {};
    names.erase(std::remove_if(names.begin(), names.end(),
                               [name](const std::string& n) { return strcasecmp(n.c_str(), name) != 0; }),
                names.end());
    return names;
}

bool sysDeleteFile(const char* path) {
    return ::unlink(sysResolvePath(path).c_str()) == 0;
}

bool sysListDirectory(const char* directory, std::vector<std::string>* names) {
    names->clear();
    const std::string dir = sysResolvePath(directory);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each entry because stat may have set it.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        struct stat st;
        const std::string full = dir + "/" + e->d_name;
        // stat follows symbolic links, so a link to a regular file is listed and a dangling one is
        // left out.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names->push_back(e->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(d);
    errno = error;
    return error == 0;
}

bool sysDirectoryWritable(const char* directory) {
    const std::string dir = sysResolvePath(directory);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A real attempt: permission bits say nothing for the superuser or a read-only mount.
    const std::string probe = dir + "/.vuz_write_probe_" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool sysMakeDirectories(const char* directory) {
    std::string dir = sysResolvePath(directory);
    // Starts at 1 to pass over a leading slash; "/a/b" makes "/a" at 2 and "/a/b" at 4.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            const std::string part = dir.substr(0, pos);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also what mkdir gives when a plain file has the name, so the final path is checked
    // to be a directory.
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sysFileModified(const char* path, int64_t* nanoseconds) {
    struct stat st;
    if (::stat(sysResolvePath(path).c_str(), &st) != 0) return false;
    *nanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool sysFileExists(const char* path) {
    struct stat st;
    return ::stat(sysResolvePath(path).c_str(), &st) == 0;
}

void sysSetWriteLimit(int64_t bytes) {
    writeLimit = bytes;
}

std::string sysErrorText(int error) {
    return std::strerror(error);
}
