/*
 * Serialises a save's fields in file order, byte by byte, so that struct padding never reaches the
 * file.
 */
#include "tools/lib/savewriter.h"

#include "tools/lib/bytewriter.h"

std::vector<uint8_t> saveFileBytes(const SaveFields& f) {
    ByteWriter w;
    w.raw(f.startMagic, 4);
    w.u32(f.silverBits);
    w.u32(f.goldBits);
    w.u8(f.lives);
    w.u8(f.optionByte);
    for (uint8_t b : {f.sfxOn, f.musicOn, f.voiceOn, f.sfxVolume, f.musicVolume, f.voiceVolume})
        w.u8(b);
    for (uint8_t b : f.redBits)
        w.u8(b);
    for (const auto& level : f.bestTimes)
        for (uint16_t t : level)
            w.u16(t);
    // The two arrays interleave: each row is a joystick byte followed by its key byte.
    for (int row = 0; row < 12; ++row) {
        w.u8(f.joystickIndex[row]);
        w.u8(f.keyCode[row]);
    }
    w.u8(f.gapByte);
    w.raw(f.endMagic, 4);
    return w.bytes();
}
