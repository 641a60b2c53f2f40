// Helpers of the tests of the second registry's types.
#pragma once

#include <stdexcept>
#include <string>

// Loads the level laid out so far; a refused level ends the test with the load check's reason (thrown,
// so that helpers returning an object may use it too).
#define loadWithReason()                                                                                       \
    do {                                                                                                       \
        std::string why_;                                                                                      \
        if (!load(&why_)) throw std::runtime_error("the level was refused: " + why_);                        \
    } while (0)
