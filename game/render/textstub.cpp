/*
 * Printing does nothing here; only the text width is really computed.
 */
#include "game/render/textstub.h"

#include <cstring>

void setTextPos(int, int) {}
void textPrint(const char*, ...) {}
int smallTextWidth(const char* text) { return text != nullptr ? int(std::strlen(text)) * 8 : 0; }
void loadFont() {}
