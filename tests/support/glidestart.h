// The board calls of the game's fixed start state, in order, as the board's call trace records them.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> kGlideStartStateTrace = {
    "grTexMipMapMode(0,0,0)",
    "grDepthBufferMode(0)",
    "grDepthMask(1)",
    "grCullMode(0)",
    "grTexFilterMode(0,1,1)",
    "grAlphaCombine(3,8,1,1,0)",
    "grTexCombineFunction(0,1)",
    "grTexCombineFunction(1,0)",
    "grChromakeyMode(1)",
    "grChromakeyValue(0)",
    "grFogMode(0)",
    "grTexMinAddress(0)",
    "grTexMaxAddress(0)",
};
