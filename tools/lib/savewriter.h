// Save files built field by field, for tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

struct SaveFields {
    uint32_t silverBits = 0;
    uint32_t goldBits = 0;
    uint8_t lives = 3;
    uint8_t optionByte = 0;
    uint8_t sfxOn = 1, musicOn = 1, voiceOn = 1;
    uint8_t sfxVolume = 91, musicVolume = 80, voiceVolume = 127;
    uint8_t redBits[17] = {};       // levels 0-13, then 23-25
    uint16_t bestTimes[17][3] = {}; // the same levels, three variants each
    uint8_t joystickIndex[12] = {}; // per rebindable action
    uint8_t keyCode[12] = {};       // virtual-key codes
    uint8_t gapByte = 0;
    char startMagic[4] = {'V', 'U', 'Z', '2'};
    char endMagic[4] = {'V', 'U', 'Z', '2'};
};

// The 168-byte file.
std::vector<uint8_t> saveFileBytes(const SaveFields& fields);
