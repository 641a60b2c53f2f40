// Puts a relocatable image built with the writers straight into the arena, relocated for where it
// lands, as the level loader leaves it (without going through a file): for tests and benchmarks.
#pragma once

#include "platform/sys/addr32.h"

class ImageWriter;

// Returns the image's address; the arena must be initialised.
Addr32 loadImageInArena(const ImageWriter& image);
