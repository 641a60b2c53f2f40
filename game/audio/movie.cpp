#include "game/audio/movie.h"

#include "platform/glide/glide.h"

int openMovieWindow() {
    return grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT,
                        2, 0);
}

int moviePlay(const char*, int, int) {
    return 0;
}
