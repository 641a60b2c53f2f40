// Diagnostic output that the shipped game shows nowhere: a log that is off by default.
#pragma once

#include <cstdio>

// Turns the log on (to the given stream; null turns it off).
void diagSetStream(std::FILE* stream);
bool diagEnabled();

// printf-style diagnostic line; returns the number of characters written (0 while the log is off).
int diagPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
