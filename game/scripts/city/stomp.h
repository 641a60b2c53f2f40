// Stomp buttons and their button platform, of the villain's city ("qorop___").
#pragma once

#include <cstdint>

#include "game/objects/script.h"

struct GameState;
struct Object;

// Its registry rows, ended by an all-zero row.
extern const ObjectScript kStompRows[];

enum StompButtonState : int32_t { STOMP_UP = 0, STOMP_PRESSED = 1, STOMP_RISING = 2, STOMP_LOCKED = 3 };
enum StompPlatformState : int32_t { STOMP_WAITING = 0, STOMP_CHECK = 1, STOMP_TRAVEL = 2 };
inline constexpr int32_t kStompHoldFrames = 90; // a pressed button rises again after this long
inline constexpr int16_t kStompPressedScale = 1024;
inline constexpr int16_t kStompRiseStep = 256;
inline constexpr int32_t kStompSound = 2331, kStompAllSound = 2332;
void tbbttnProcess(Object* obj, GameState* gs);
void tbbttnCollide(Object* obj, GameState* gs);
void tbplatInit(Object* obj, GameState* gs);
void tbplatProcess(Object* obj, GameState* gs);
