// The event-command table: the 105 commands a signal stream's command words name by row, each with its
// handler and its flags word (argument count in the low 16 bits, gate in the high 16 bits), and the
// services of other subsystems the commands reach.
#pragma once

#include <cstdint>

#include "platform/sys/addr32.h"

struct Object;
struct Placement;

// cmd points at the command word; cmd[1..argc] are its arguments. 0 stops the stream.
using EventCommandHandler = int32_t (*)(Object* owner, uint32_t* cmd);

// What an argument word of a command is. Value: a number, packed halves or bytes, or a word no handler
// reads. Every other kind is the address of a record of the level image that the handler reads or
// writes, 0 meaning none (only Stream may not be 0). The load-time walk checks each address by its
// record (signalcheck.h): inside the image, whole, aligned, one of the level's own where the kind says
// so, and the records it leads to.
enum class EventArg : uint8_t {
    Value,
    Stream,             // a SignalStream to run (goto, gosub): required
    StreamOrNone,       // a SignalStream to run, or 0
    Signal,             // a Signal: its run flag, then its stream
    Placement,          // one of the level's placements (its placement array or freeze list)
    PlacementGroup,     // {i32 count; Placement pointers}
    ObjectDef,          // one of the level's object types
    Counter,            // {u32; i32 count}: the count is written
    CameraMarker,       // position, rotation and point of the camera's target (or a pole)
    CameraSplineRecord, // a record whose word 10 names a camera spline (a KeyTrack and its cursor)
    BackgroundModel,    // one of the level's background model records: its hidden bit is written
    VertexAnim,         // a vertex animation record: its stopped bit is written
    MirrorPlane,
    TypeName, // 8 characters
    Text,     // characters ended by a NUL inside the image
};
inline constexpr int kEventArgKinds = int(EventArg::Text) + 1;
inline constexpr uint32_t kEventMaxArgs = 4;

struct EventCommand {
    const char* name;
    EventCommandHandler handler;
    uint32_t flags;                    // argument count | 0x10000 when gated
    EventArg args[kEventMaxArgs] = {}; // what each argument word is (Value past the count)
};

// Records the rows read through eventRecord, by size.
inline constexpr uint32_t kEventCounterBytes = 8;       // times, setTimes
inline constexpr uint32_t kEventSplineRecordBytes = 44; // cameraSpline??: the spline pointer at 40
inline constexpr uint32_t kEventSplinePointer = 40;

inline constexpr uint32_t kEventCommandCount = 105;
inline constexpr uint32_t kEventGated = 0x10000;
extern const EventCommand EventCommandTable[kEventCommandCount];

inline uint32_t eventCommandArgc(uint32_t row) {
    return uint32_t(int32_t(int16_t(uint16_t(EventCommandTable[row].flags))));
}

// Row numbers: the stream format.
enum EventRow : uint32_t {
    EV_HIDE_OBJECT = 0,
    EV_UNHIDE_OBJECT,
    EV_TIMER,
    EV_GOTO_FRAME,
    EV_CHANGE_MODEL,
    EV_START_ANI_TEX,
    EV_STOP_ANI_TEX,
    EV_START_SPLINE,
    EV_STOP_SPLINE,
    EV_DEATH_Z,
    EV_DSIGNAL,
    EV_GSIGNAL,
    EV_LIGHT_GROUP,
    EV_CAMERA_ADJUST,
    EV_CAMERA_MODE,
    EV_CAMERA,
    EV_CAMERA_TIMER,
    EV_CAMERA_SMOOTH,
    EV_CAMERA_VALUE,
    EV_CAMERA_LOCK,
    EV_CAMERA_UNLOCK,
    EV_CAMERA_SAVE,
    EV_CAMERA_RESTORE,
    EV_TELEPORT,
    EV_FAR_PLANE,
    EV_SOUND_START_SEQUENCE,
    EV_SOUND_STOP_SLOT,
    EV_SOUND_PAUSE_SLOT,
    EV_SOUND_RESUME_SLOT,
    EV_SOUND_MUTE_CHANNEL,
    EV_SOUND_UNMUTE_CHANNEL,
    EV_TIMES,
    EV_FREEZE,
    EV_UNFREEZE,
    EV_FREEZE_ALL,
    EV_UNFREEZE_ALL,
    EV_HIDE_BG,
    EV_UNHIDE_BG,
    EV_HIDE_BG_OBJECT,
    EV_UNHIDE_BG_OBJECT,
    EV_MIRROR,
    EV_UNMIRROR,
    EV_SET_MIRROR,
    EV_FOG_NEAR,
    EV_FOG_FAR,
    EV_START_VERTEX_MORPH,
    EV_STOP_VERTEX_MORPH,
    EV_LOGIC_VALUE,
    EV_CAMERA_SHAKE,
    EV_LOGIC_AND,
    EV_LOGIC_OR,
    EV_LOGIC_XOR,
    EV_LOGIC_TRUE,
    EV_LOGIC_FALSE,
    EV_CALL_SIGNAL,
    EV_OFFSET,
    EV_LOGIC_ADD,
    EV_LOGIC_SUB,
    EV_GOTO,
    EV_LABEL,
    EV_END,
    EV_GOSUB,
    EV_STOP_PLAYER_CONTROL,
    EV_START_PLAYER_CONTROL,
    EV_SET_PLAYER_CONTROL,
    EV_LAUNCH,
    EV_COSTUME_CHANGE,
    EV_GAME_VALUE,
    EV_SET_Z_SIGNAL,
    EV_RESET_Z_SIGNAL,
    EV_SOUND_EFFECT,
    EV_MUSIC_CONTROL,
    EV_LEVEL_CHANGE,
    EV_VOICE_CONTROL,
    EV_BANK_CHANGE,
    EV_GAME_LOAD_SAVE,
    EV_HIDE_OBJECT_GROUP,
    EV_UNHIDE_OBJECT_GROUP,
    EV_SHARDS,
    EV_CAMERA_SPLINE,
    EV_SCREEN_WIPE,
    EV_VOICE_QUEUE,
    EV_VOICE_UNQUEUE,
    EV_VOICE_REQUEST,
    EV_VOICE_CLEAR_QUEUE,
    EV_VOICE_FORCE,
    EV_SET_MUSIC_VARIABLE,
    EV_INTRO_ACTIVE,
    EV_INTRO_FX,
    EV_GOTO_POS,
    EV_FRAME,
    EV_BIRTH_OBJECT,
    EV_BLEND_START,
    EV_MISC_VALUE,
    EV_VOICE_DISABLE,
    EV_VOICE_REENABLE,
    EV_SET_TIMES,
    EV_SCREEN_WIPE_COLOR,
    EV_RELOCATE,
    EV_LOGIC_TRUE_ELSE,
    EV_LOGIC_FALSE_ELSE,
    EV_PRINT,
    EV_TAG_TIMER,
    EV_SET_NO_REMOVE,
    EV_RESET_NO_REMOVE,
};
static_assert(EV_RESET_NO_REMOVE == kEventCommandCount - 1);

// Values object scripts read, set by miscValue.
inline constexpr uint32_t kMiscValues = 32;
extern int32_t gameMiscValues[kMiscValues];
// The player mode saved by the first freeze of the player.
extern int32_t savedPlayerMode;

// The object the hero holds (its type name answers the power query): the hero's held object by
// default. Tests may replace it.
extern Object* (*eventHeldObject)();
// logic[index] = 1 when value is 0 and the hero carries an "fpower__", 0 when it carries none; kept
// when value is not 0.
void powerQuery(uint32_t index, int32_t value);

// Requests to services not built yet (camera modes, voice lines, player moves, sound switches): each is
// recorded with the row and its argument words, newest last, so that the rows can be seen to act.
struct EventRequest {
    uint32_t row;
    uint32_t args[4];
};
inline constexpr int kEventRequestLog = 16;
void eventRequest(uint32_t row, const uint32_t* cmd);
// The newest request, or row 0xFFFFFFFF when none was made since the last clear.
EventRequest eventLastRequest();
uint32_t eventRequestCount();
void eventRequestsClear();

// Resets the commands' own state (saved player mode, misc values, request log) for tests.
void eventCommandsReset();

// The level records a command argument may name, or null when the argument is not one.
// A Placement of the level's placement array or freeze list.
Placement* eventPlacement(Addr32 a);
// The placement's live object, when it is one of the pool's objects or the player.
Object* eventPlacementObject(const Placement* p);
// `size` bytes inside the level image, on a word boundary.
uint8_t* eventRecord(Addr32 a, uint32_t size);
