// The demo's haunted train gallery ("train30", theme "train___"), reached from the hub through its own level
// television: the theme's types that no other demo level places, beside the corridor the walk goes down.
#pragma once

#include <cstdint>
#include <string>

#include "game/scripts/common/enemies.h"
#include "game/scripts/common/sprayer.h"
#include "game/scripts/horror/chand.h"
#include "game/scripts/horror/hhprops.h"
#include "game/scripts/horror/huck.h"
#include "game/scripts/horror/zombie.h"
#include "tools/lib/demo_gallery.h"
#include "tools/lib/demo_themes.h"

inline constexpr const char* kDemoGalTrainLevel = "train30";
inline constexpr const char* kDemoGalTrainTvPrefix = "train";
inline constexpr int16_t kDemoGalTrainLevelNumber = 30;

// The huck and the zombie stalk the hero only this far from where they stand (beside the walk), so
// that he passes them.
inline constexpr int16_t kDemoGalTrainLeash = 150;

DemoLevelFiles demoGalTrainFiles();
// What the walk meets as it passes the gallery's types (the walk whips the tail on the way).
inline constexpr DemoMeeting kDemoGalTrainMeetings[] = {
    {"drawer__", DRAWER_OPENING, 1, "the drawer sliding open"},
    {"face____", FACE_HIDDEN, 1, "the face shown and gone again"},
    {"bug_____", BUG_CHASING, 1, "the insect chasing the hero through its rectangle"},
    {"axe_____", AXE_SWINGING, 1, "the axe swinging down"},
    {"zombie__", ZOMBIE_STALKING, 1, "the zombie stalking the hero"},
    {"huck____", HUCK_WALKING, 1, "the huck walking"},
    {"huck____", 1, 1, "the huck stepping toward the hero inside its leash", demoGalleryMoved},
    {"zombie__", 1, 1, "the zombie stepping toward the hero inside its leash", demoGalleryMoved},
    {"spray___", SPRAY_SPRAYING, 1, "the sprayer spraying"},
};
