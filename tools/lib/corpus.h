// Seed files for the fuzz targets, built with the writers: one set per target, named after it
// (tests/fuzz/fuzz_<name>.cpp).
#pragma once

#include <string>
#include <utility>
#include <vector>

using CorpusFile = std::pair<std::string, std::vector<uint8_t>>; // file name, bytes

// The seed files of a target; false when no target has that name.
bool corpusFiles(const std::string& name, std::vector<CorpusFile>* out);
// The names that corpusFiles knows.
std::vector<std::string> corpusNames();
