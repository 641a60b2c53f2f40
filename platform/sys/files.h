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

// fopen of the resolved path. A file opened for reading only must be a regular file: a directory, FIFO
// or device is refused at once (checked on the opened descriptor, never waiting for a FIFO's writer).
// On failure `why`, when given, says what is wrong ("a FIFO", "No such file or directory").
std::FILE* sysFileOpen(const char* path, const char* mode, std::string* why = nullptr);

// Reads a whole file (opened as sysFileOpen does); false with `why` set when it cannot be opened or read.
bool sysReadFile(const char* path, std::vector<uint8_t>* out, std::string* why);
