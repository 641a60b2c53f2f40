// A game state with the one camera set up for the style 12 start, the player object at a known place,
// and camera services that record what they were asked (sounds, the player's look and normal modes,
// the cinematic timer); every test starts from the same state and leaves the globals reset.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/camera/camera.h"
#include "game/core/gamestate.h"
#include "game/core/mempack.h"
#include "game/objects/object.h"
#include "game/player/player.h"
#include "game/render/fogtable.h"
#include "game/render/sinetable.h"
#include "platform/sys/crt.h"

struct CameraCalls {
    std::vector<int32_t> sounds;
    int lookMode = 0, normalMode = 0, poses = 0, expired = 0, shortened = 0, icons = 0;
    int32_t iconFrame = -1, iconScale = -1;
    bool canAct = true;
};
inline CameraCalls gCameraCalls;

class CameraTest : public ::testing::Test {
  protected:
    GameState* gs = nullptr;
    CameraState* cam = &gCamera;
    Object* player = nullptr;

    void SetUp() override {
        buildSineTable();
        gameStateReset();
        memPackInit();
        fogReset();
        crt::srand(20);
        gCameraCalls = CameraCalls{};
        gs = gGameState;
        player = playerObject();
        std::memset(static_cast<void*>(player), 0, sizeof(Object));
        player->pos = {1000, 2000, 300};
        gs->player = player;
        gs->currentLevel = 255; // no level: not one of the cartoon levels
        gs->camera = cam;
        cameraStyle = kCameraStyleDefault;
        cameraStateReset();
        CameraServices s = cameraDefaultServices();
        s.playSound = [](GameState*, int32_t id) { gCameraCalls.sounds.push_back(id); };
        s.playerCanAct = [](GameState*) { return gCameraCalls.canAct; };
        s.playerSetModeLook = [](GameState*) { ++gCameraCalls.lookMode; };
        s.playerSetModeNormal = [](GameState*) { ++gCameraCalls.normalMode; };
        s.playerSetLookPose = [](GameState*, int16_t*, int16_t*) { ++gCameraCalls.poses; };
        s.expireShownTimer = [] { ++gCameraCalls.expired; };
        s.shortenShownTimer = [] { ++gCameraCalls.shortened; };
        s.drawModeIcon = [](int32_t frame, int32_t scale) {
            ++gCameraCalls.icons;
            gCameraCalls.iconFrame = frame;
            gCameraCalls.iconScale = scale;
        };
        cameraSetServices(s);
        cameraInit(cam);
    }
    void TearDown() override {
        cameraStateReset();
        cameraStyle = kCameraStyleDefault;
        fogReset();
        gameStateReset();
    }

    // LOOK arms only once it has been let go.
    void armLook() { pad(0); }
    // One frame of pad input: the held word (pressed and released are not read by the camera).
    void pad(uint32_t held) {
        gs->pads[0].held = held;
        cameraPlayerInput(player, gs);
    }
    // A camera marker in the 32-bit space: position, pad, tilt/roll/heading, pad, point.
    Addr32 marker(SVector pos, int16_t tilt, int16_t roll, int16_t heading, SVector point) {
        const Addr32 a = memPackAlloc(24);
        int16_t* w = ptr32<int16_t>(a, 12);
        const int16_t words[12] = {pos.x,   pos.y, pos.z,   0,       tilt,    roll,
                                   heading, 0,     point.x, point.y, point.z, 0};
        std::memcpy(w, words, sizeof words);
        return a;
    }
};
