// The disk operations of the save files: a whole-file read of bounded size, a write that replaces a
// file in one step (temporary file in the same folder, flushed, renamed over), deleting, listing a
// directory and checking that one can be written to. Paths are game paths (see sysResolvePath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads at most `limit` bytes of a regular file into `out`; sets *tooLong when the file holds more.
// False (errno kept) when the file cannot be opened or read.
bool sysReadFileBounded(const char* path, size_t limit, std::vector<uint8_t>* out, bool* tooLong);

// Writes the bytes to "<path>.tmp" beside the file, flushes them to the disk and renames the
// temporary file over `path`. On any failure the temporary file is removed, the file at `path` is
// untouched and false is returned (errno kept).
bool sysWriteFileReplacing(const char* path, const void* data, size_t size);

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
