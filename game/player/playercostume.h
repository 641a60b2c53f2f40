// How the hero's look changes: the colour palettes that tint it while a power is held, the eye texture
// frames, the eye materials copied from the eye object, and costumes: level object types whose type
// data replaces the hero's models, animations, attachments and tuning values and puts them back when
// the costume comes off.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct GameState;
struct Model;
struct Object;
struct ObjectDef;

// Five palettes of eight polygon colour words: 0 the skin, 1 fire, 2 greys (unused), 3 a running power
// timer and "chrganm_", 4 ice.
inline constexpr int kPlayerPalettes = 5;
inline constexpr int kPaletteWords = 8;
extern const uint32_t PlayerPalettes[kPlayerPalettes][kPaletteWords];
enum PlayerPaletteIndex : int32_t {
    PALETTE_SKIN = 0,
    PALETTE_FIRE = 1,
    PALETTE_GREY = 2,
    PALETTE_TIMER = 3,
    PALETTE_ICE = 4,
};

// The type data of a costume ObjectDef: the magic, the material mode, then sections of a tag word and
// 12-byte records {u32 index; u32 value; u32 saved}, ended by the tag "end".
namespace costume {
inline constexpr char kMagic[8] = {'c', 'o', 's', 't', 'u', 'm', 'e', 0};
inline constexpr uint32_t kMode = 8;
inline constexpr uint32_t kSections = 12;
inline constexpr uint32_t kRecordBytes = 12;
// "tun" and "vel" indexes from here on name a u32 at (index - 1000); below it an i16 at index.
inline constexpr uint32_t kWideIndex = 1000;
// A tag word: three letters and a zero byte, read little-endian.
constexpr uint32_t tag(const char (&s)[4]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16;
}
// True for the eight tags a costume may hold.
bool isTag(uint32_t word);
} // namespace costume

// Palette swap over one model's untextured polygons: a colour found among palette `from`'s words takes
// the word at the same place in palette `to` (the first match counts).
void swapPalette(const Model* model, int32_t from, int32_t to);
// The same over the hero's far, middle and near models that exist.
void playerSwapPalette(Object* player, int32_t from, int32_t to);
// The palette a held power tints the hero with (0 when none is held).
int32_t playerHeldPowerPalette(const Object* player);
// 1 "fpower__", 2 "ice_____", 3 "chrganm_" for the held object; 0 for none or another type.
int32_t playerHeldPowerKind(const Object* player);

// playerSetFaceFrame and playerApplyCostumeMaterials are declared with the hero's routines (player.h).
// Applies (apply 1) or takes off (0) a costume type's records; the number of records handled.
int32_t playerApplyCostumeModel(Object* player, const ObjectDef* costumeDef, int32_t apply);
// Changes to the costume type `name` (8 characters), or back to the hero's own look for null or
// "vuz_____"; 1 when the look changed.
int32_t playerChangeCostume(Object* player, GameState* gs, const char* name);
// The wrapper the event "costumeChange" and object scripts call: the change on GameState's hero.
int32_t callPlayerChangeCostume(GameState* gs, const char* name);
// At a level's end, while its records are still in memory: a worn costume is taken off, so that the
// hero's tables and tuning no longer name the level's records once they are gone.
void playerLevelEndCostume(GameState* gs);
// The worn costume's type name (8 characters), or null.
const char* playerCurrentCostume();
// Forgets the worn costume (a new run).
void playerCostumeReset();
