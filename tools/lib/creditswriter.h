// The credits text of the data directory ("credits.txt"): headings and names, one a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CreditsLine {
    bool heading;
    std::string text;
};

// "* HEADING\n" for a heading, "name\n" for a name.
std::vector<uint8_t> creditsFileBytes(const std::vector<CreditsLine>& lines);
