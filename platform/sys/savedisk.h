// The disk operations of the save files: a whole-file read of bounded size, a write that replaces a
// file in one step (temporary file in the same folder, flushed, renamed over), deleting, listing a
// directory and checking that one can be written to. Paths are game paths (see sysResolvePath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads at most `limit` bytes of a regular file into `out`; sets *tooLong when the file holds more.
// False (errno kept) when the file cannot be opened or read.
bool sysReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>* out, bool* tooLong);

// Writes the bytes to a temporary file of this write's own beside the file
// ("<name>.<process id>.<counter>.tmp", created only when no file has that name), flushes them to the
// disk and renames the temporary file over `path`. On any failure the temporary file is removed, the
// file at `path` is untouched and false is returned (errno kept). Two games writing into one folder
// at once never share a temporary file.
bool sysWriteFileReplacing(const char* path, const void* data, size_t size);

// Whether a file name is one of sysWriteFileReplacing's temporary files: "<target>.<pid>.<n>.tmp",
// or "<target>.tmp" as written by earlier builds; `target` gets the name it was to replace.
bool sysTemporaryTarget(const std::string& fileName, std::string* target);

// Seconds a temporary file must have been left unwritten before it counts as abandoned.
inline constexpr int64_t kTemporaryAbandonSeconds = 60;

// Whether a temporary file (a game path) is left over from a write that will never finish: no process
// of the id in its name runs on this machine (an earlier build's name carries none) and the file was
// last written more than kTemporaryAbandonSeconds ago. A write in progress, of this game or another
// one running, is never taken for abandoned; neither is the file of a writer on another machine
// sharing the folder, unless it is that old.
bool sysTemporaryAbandoned(const char* path);

// Test hook: run once, in the next sysWriteFileReplacing, after its temporary file is written and
// closed and before it is renamed over the target (a second write or a listing done there meets the
// first write half done). Cleared as it runs.
void sysSetReplaceHook(std::function<void()> hook);

// The names of the regular files of a directory that equal `name` without regard to case (VUZ207A.VUZ
// and vuz207a.vuz copied from another system are both there), in the order the system returns them;
// empty when there are none or the directory cannot be read.
std::vector<std::string> sysFilesNamedWithoutCase(const char* directory, const char* name);

// Removes a file; false (errno kept) when it cannot.
bool sysDeleteFile(const char* path);

// The names of the regular files of a directory, in the order the system returns them; false
// (errno kept) when the directory cannot be read.
bool sysListDirectory(const char* directory, std::vector<std::string>* names);

// True when a file can be created in the directory.
bool sysDirectoryWritable(const char* directory);

// Creates a directory and its parents; true when it exists afterwards.
bool sysMakeDirectories(const char* directory);

// The time a file was last written, in nanoseconds since the epoch; false when it cannot be told.
bool sysFileModified(const char* path, int64_t* nanoseconds);

// True when a file of that name exists.
bool sysFileExists(const char* path);

// Test hook: the number of bytes later writes may still put on disk before they fail as on a full
// disk (ENOSPC); -1, the default, is no limit.
void sysSetWriteLimit(int64_t bytes);

// The system's message for an error number.
std::string sysErrorText(int error);
