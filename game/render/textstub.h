// The text printer and the small font as far as start-up, the loop and input use them, until the
// printer itself is built: printing queues nothing and the font is not loaded.
#pragma once

void setTextPos(int x, int y);
void textPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Width in pixels of a string in the small font (8 per character).
int smallTextWidth(const char* text);
void loadFont();
