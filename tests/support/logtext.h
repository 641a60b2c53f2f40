// What a test's diagnostic log (a temporary file given to diagSetStream) holds so far.
#pragma once

#include <cstdio>
#include <string>

inline std::string logText(std::FILE* log) {
    std::fflush(log);
    std::rewind(log);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, log) != nullptr)
        text += buf;
    return text;
}
