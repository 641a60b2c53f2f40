// Positional object sounds and the sound events of object types. A sound at an object becomes volume,
// pan and pitch relative to the listener (the player, or the camera in its cinematic mode under
// scripted input); a type's sound event records (one-shots on trigger bits, loops, ambient repeats) run
// every frame, and its frame sounds play when an animation reaches their frame.
#pragma once

#include <cstdint>

struct Object;

// A sound at the object: pitch in the library's units, volume the loudest (0..127) at the listener,
// range in world units. The handle, 0 when nothing played (volume 0, out of range, no voice).
uint32_t soundPlayAt(Object* obj, int32_t id, int32_t pitch, int32_t volume, int32_t range);
// Moves a playing sound's volume and pan to the object's place: 1 while in range, 0 when out of range
// or volume is 0 (the caller then stops the voice). The pitch is not used.
int32_t soundUpdateAt(Object* obj, uint32_t handle, int32_t pitch, int32_t volume, int32_t range);
// Once per object per frame: the type's sound event records.
void soundRunAnimEvents(Object* obj);
// After the object's frame was set: the frame sounds of its animation at that frame.
void soundPlayFrameSounds(Object* obj);
// Event-language record {unused; command row; arg1; arg2}: row 25 checks the CD music, row 86 sets a
// music variable (both past four words); any other row does nothing (past three words).
const uint32_t* soundRunCommand(Object* owner, const uint32_t* record);
// No channel is ever busy on this platform.
int32_t soundChannelBusy(int32_t channel);

// Values of a positional sound, as soundPlayAt computes them.
struct SoundPlacement {
    bool heard;          // within range and volume above 0
    int32_t volume;      // 0..127
    int32_t pan;         // 0..127, 64 the centre
    int32_t pitchChange; // added to the pitch of a new sound
};
SoundPlacement soundPlacementAt(const Object* obj, int32_t volume, int32_t range);

// Bytes of a sound event record of the type in the low 4 bits of its first byte (for the level's load
// check), and of a frame-sound block of `count` entries.
uint32_t soundEventRecordBytes(uint8_t typeByte);
uint32_t frameSoundBlockBytes(uint8_t count);
