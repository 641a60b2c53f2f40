// The graphics hardware report and the fixed Glide state the packet translator and the texture loaders
// rely on for the whole run.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct GrHwConfiguration;

// Asks the board for its configuration and writes the hardware report to the diagnostic log; a failed
// query ends the program with "main: grSstQueryHardware failed!".
void queryGlideHardware(GrHwConfiguration* hwconfig);
// The report's text for a configuration (what queryGlideHardware logs).
const char* formatHardwareReport(const GrHwConfiguration& hwconfig);

// The start state, run right after the Glide window opens: no mipmaps, no depth buffer, no culling,
// bilinear filtering, texture unit 0 decal, colour keying on black, no fog, texture-memory bounds.
void setGlideStartState();

// The frame's clear rectangle, a static 20-byte fill-rectangle packet (512 x 384 at 0, 0, black).
extern Addr32 screenClearPacket;
void prepareScreenClearPacket();
