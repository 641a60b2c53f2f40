// The game modes of a running level: the per-frame dispatch on the mode (play, debug menu, pause,
// frozen), the per-frame overlays with the level timer and the debug statistics lines, the shell's
// run words, the services the shell calls for sound, music, voice and level changes, and the two
// render services (the out-of-loop frame flip and the projection of a world point).
#pragma once

#include <cstdint>

struct GameState;
struct OrderingTable;

// What the shell asks of the sound layer, the voice player, the CD and the level loader; tests
// replace them to see what was asked.
struct ShellServices {
    // An effect (volume 0..127, pan 0..127, pitch offset); the handle, 0 when nothing played.
    uint32_t (*playSound)(int32_t id, int32_t volume, int32_t pan, int32_t pitch);
    // A positional effect at the hero.
    void (*playSoundAtPlayer)(GameState* gs, int32_t id);
    // Non-zero while a sound of that id plays; 0 without a device.
    int32_t (*soundPlaying)(int32_t id);
    // The voice-over state (3 while a line plays) and its stream service.
    int32_t (*voiceState)();
    void (*voiceUpdate)();
    void (*cdStop)();
    void (*musicResume)();
    void (*cdClose)(int unused);
    void (*setNextLevel)(const char* bankName, const char* levelName, GameState* gs);
    // Milliseconds of the local clock (the frame-time statistics line).
    uint32_t (*clockMilliseconds)();
};
ShellServices shellDefaultServices();
void shellSetServices(const ShellServices& services);
const ShellServices& shellServices();

// Shell words of the game record that no other subsystem owns yet.
struct ShellGameWords {
    uint16_t debugOverlay;     // only read: 1 shows the play overlays in every mode
    uint32_t frameBytesUsed;   // primitive-buffer bytes the last frame used
    uint32_t pauseSoundHandle; // the closing sound of the pause
};
extern ShellGameWords gShellGame;

// Puts every shell record of this module and of the menus back to its start (start of a run, tests).
void shellStateReset();

// Per game frame, after the world update.
void gameModeUpdate(GameState* gs);
// Per rendered frame, from the render.
void gameModeOverlays(GameState* gs, OrderingTable* table);
// The empty operations of the pause key (leaving the frozen mode; every frame).
void gameModeNoop(GameState* gs);
void gameModeNoop2();
// Stores how many bytes of the frame's primitive buffer were used.
void noteFrameBufferUse(uint32_t entry);
// Finishes a frame outside the loop (the assertion and out-of-memory reports): flips the parities,
// waits for the board, draws the ordering table and the queued text, swaps buffers.
void displayFlip();
// Projects a world point with the camera's view: screen x, y and the third output coordinate into
// out; returns the projected depth / 4 - 20.
int32_t projectToScreen(GameState* gs, const int16_t point[3], int16_t out[3]);

// The debug statistics lines, the level timer ("TIME m:ss" at (30, 208)) and the HUD counters.
void hudDrawTimer(GameState* gs);
// The level timer's ticks and their text ("TIME 1:05" for 1950 ticks).
inline constexpr uint32_t kLevelTimerLimit = 17700; // 9:50
void levelTimerText(uint32_t ticks, char out[32]);
// "<label> m:ss" of a time in ticks of 1/30 s, the seconds always two digits ("BEST 10:05").
void timeText(const char* label, uint32_t ticks, char out[32]);
// The same time alone with its own separator: "m<separator>ss" ("10.05"), as the bonus stage's clock
// shows it.
void clockText(uint32_t ticks, char separator, char out[32]);

// Waits in place until a sound has finished: bounded, so that a sound that never ends (no mixer
// running) cannot hang the game; no device reads as finished at once.
void shellWaitSound(int32_t id);
// Services the voice stream while a line plays, also bounded.
void shellWaitVoice();
