/*
 * Flattens credit lines into newline-ended bytes; text goes in unescaped, so "* " marks headings.
 */
#include "tools/lib/creditswriter.h"

std::vector<uint8_t> creditsFileBytes(const std::vector<CreditsLine>& lines) {
    std::string text;
    for (const CreditsLine& line : lines)
        text += (line.heading ? "* " : "") + line.text + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
