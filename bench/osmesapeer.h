// What the peer benchmarks share: an OSMesa RGB 565 context made current on a buffer, set up to draw
// in screen pixels (origin top left, no depth test, no dither), as the board draws.
#pragma once

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdint>

namespace osmesapeer {

// Makes `ctx` current on `buffer` (width x height pixels); false when OSMesa refuses.
inline bool makeCurrent(OSMesaContext ctx, uint16_t* buffer, int width, int height) {
    if (ctx == nullptr || !OSMesaMakeCurrent(ctx, buffer, GL_UNSIGNED_SHORT_5_6_5, width, height))
        return false;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    return true;
}

} // namespace osmesapeer
