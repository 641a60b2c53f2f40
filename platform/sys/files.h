// The file layer: the game names files with backslashes and in any case; here '\' becomes '/' and
// each path component is found whatever the case of its name.
#pragma once

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

// The host path of a game path: backslashes turned into slashes, then each component that does not
// exist as written replaced by the first entry of its directory that matches it without regard to
// case. Components that match nothing are kept as written (so that a file can be created there).
std::string sysResolvePath(const char* path);

// The one open for reading of every file the game reads: the resolved path opened without blocking (a
// FIFO with no writer would wait forever), then checked on the descriptor itself, so that what is read
// is what was checked: a directory, FIFO, device or socket is refused. A descriptor in blocking mode, or
// -1 with `why` saying what is wrong ("a FIFO", "Too many levels of symbolic links") and *missing set
// when nothing is there at all (a missing file, which callers take as absent without a word).
int sysOpenRegular(const char* path, std::string* why = nullptr, bool* missing = nullptr);

// The size in bytes of the regular file behind a descriptor (from fstat), -1 when it cannot be told.
int64_t sysFileSize(int fd);

// fopen of the resolved path. A file opened for reading only goes through sysOpenRegular; other modes
// are a plain fopen. On failure `why` and `missing` as for sysOpenRegular.
std::FILE* sysFileOpen(const char* path, const char* mode, std::string* why = nullptr,
                       bool* missing = nullptr);

// Reads a whole file of at most `limit` bytes, opened through sysOpenRegular. The size is checked on
// the descriptor before anything is read (a larger file is refused: "larger than N bytes"), and no
// more than limit + 1 bytes are ever read, so a file that grows meanwhile is refused too. False with
// `why` set when it cannot be opened or read.
bool sysReadFile(const char* path, size_t limit, std::vector<uint8_t>* out, std::string* why,
                 bool* missing = nullptr);
