// Chandelier, animated chandelier and swinging axe.
#include "game/scripts/horror/chand.h"

#include "game/core/gamestate.h"
#include "game/core/maths.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/player/playerservices.h"
#include "game/render/model.h"
#include "game/render/segxform.h"
#include "game/scripts/common/helpers.h"
#include "game/scripts/common/scriptdata.h"
#include "game/scripts/common/services.h"
#include "game/scripts/horror/walkers.h"
#include "platform/sys/crt.h"

namespace {

// Speeds and waits in this block count calls of the process functions; nothing here scales by
// elapsed time.
constexpr int32_t kSoundPitch = 0, kSoundVolume = 100, kSoundRange = 4000;
constexpr int32_t kAxeVolume = 85, kAxeRange = 3800;
// Downward speeds are negative because they are added to the height, so kFastest is a lower limit.
// kClimb is a plain step upward with no acceleration.
constexpr int32_t kGravity = -8, kFastest = -96, kClimb = 32;
constexpr int32_t kAxeAcceleration = 2, kAxeTopSpeed = 100, kAxeWait = 20, kAxeLift = 32;
constexpr int32_t kChipReach = 1000;
constexpr int16_t kChipLife = 25;
constexpr SVector kChipAcceleration{0, -1, -5};

// Laid over the object's script area by scriptData. Both chandeliers share it, but the animated
// one uses only the engine words and the two counts; height is the dropping one's working z,
// copied to the object each frame.
struct ChandData {
    ScriptWords engine; // state: ChandState; subState: ChandContact
    int32_t verticalSpeed;
    int32_t gravity;
    int32_t standCount;
    int32_t offCount;
    int32_t height;
    KeyCursor cursors[2];
};

// counter serves the delay, raised and hold waits in turn, so each of them sets it back to 0 on
// leaving.
struct AxeData {
    ScriptWords engine; // state: AxeState
    int32_t counter;
    int32_t speed;
    int32_t acceleration;
};

void playAt(Object* obj, int32_t id, int32_t volume, int32_t range) {
    gScriptServices.soundPlayAt(obj, id, kSoundPitch, volume, range);
}

// State 0 of both chandeliers.
void countStanding(Object* obj, ChandData& c) {
    // Short hops off do not lose the count: it is kept for 60 frames off and cleared on the 61st.
    // With 10 frames stood on, a gap of 30 and then 7 more, the last of those finds standCount at
    // 16 and starts the movement. CHAND_NEAR counts as off here.
    if (c.engine.subState == CHAND_STOOD_ON) {
        if (c.standCount >= kChandStandFrames) {
            c.engine.state = CHAND_MOVING;
            c.standCount = 0;
            c.offCount = 0;
            playAt(obj, kChandSound, kSoundVolume, kSoundRange);
        } else {
            c.standCount += 1;
        }
        c.offCount = 0;
    } else if (c.offCount < kChandOffFrames) {
        c.offCount += 1;
    } else {
        c.standCount = 0;
    }
}

// State 2 of both chandeliers: down until nobody is on it (nor, for the dropping one, near it).
void stayDown(Object* obj, ChandData& c) {
    if (c.engine.subState != CHAND_NOBODY) return;
    c.engine.state = CHAND_BACK;
    playAt(obj, kChandSound, kSoundVolume, kSoundRange);
}

// The bottom of the drop: the placement height less the depth, lifted by 192. Without its block the
// chandelier does not drop at all (its bottom is where it hangs).
int32_t chandBottom(const Object* obj, int32_t top) {
    // Returning the top lets the caller's landing test succeed at once, so the states still run
    // through down and back. With a block, a top of 2000 and a depth of 1000 give 2000 - 1000 +
    // 192 = 1192.
    if (obj->params == 0) return top;
    return top - rdI32(ptr32<uint8_t>(obj->params, 4)) + kChandBottomLift;
}

// Throws the chips from a point 1000 units from the object along its placement yaw, at the
// object's own height. Sines are scaled by 4096, hence the shift by 12; a yaw of 0 gives an offset
// of (1000, 0).
void spawnChips(Object* obj) {
    const Model* model = objectModel(obj);
    // A smaller model has no chip polygon: the impact throws nothing.
    if (model == nullptr || model->polygonCount() <= kAxeChipPolygon || gFxSystem == nullptr) return;
    const ModelPolygon* polygon = modelPolygon(model, kAxeChipPolygon);
    const int32_t yaw = obj->placement != nullptr ? obj->placement->yaw() : 0;
    const SVector origin{int16_t(obj->pos.x + ((kChipReach * rcos(yaw)) >> 12)),
                         int16_t(obj->pos.y + ((kChipReach * rsin(yaw)) >> 12)), obj->pos.z};
    for (int i = 0; i < kAxeChips; ++i) {
        // A full turn is 4096 steps, so the mask gives any direction. The x and y speeds are drawn
        // separately from 60 to 69, which makes the spread slightly uneven, and the upward speed
        // is 25 to 44.
        const int32_t a = crt::rand() & 4095;
        const int32_t sx = crt::rand() % 10 + 60;
        const int16_t vx = int16_t((sx * rcos(a)) >> 12);
        const int32_t sy = crt::rand() % 10 + 60;
        const int16_t vy = int16_t((sy * rsin(a)) >> 12);
        const int16_t vz = int16_t(crt::rand() % 20 + 25);
        const SVector velocity{vx, vy, vz};
        fxSpawnShardFromObject(obj, polygon, &origin, &velocity, &kChipAcceleration, gFxSystem, axeChipInit,
                               axeChipUpdate, kChipLife);
    }
}

// The chip's words in the particle's mode area: floor height, bounce count, bounce speed.
constexpr int kChipFloor = 0, kChipBounces = 1, kChipBounceSpeed = 2;
constexpr int16_t kChipCorners[3][2] = {{40, -120}, {40, 40}, {-120, 40}}; // x, z offsets
// Each step is a fortieth of the matching corner offset, with the sign reversed. After 25 updates
// the offset (40, -120) is down to (15, -45), so the triangle shrinks evenly; after 40 it would be
// used up, and beyond that it would turn inside out.
constexpr int16_t kChipShrink[3][2] = {{-1, 3}, {-1, -1}, {3, -1}};

} // namespace

void chandbInit(Object* obj, GameState*) {
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    scriptData<ChandData>(obj).engine.state = CHAND_WAITING;
    // Without its block the first animation plays.
    if (obj->params != 0 && rd32(ptr32<uint8_t>(obj->params, 4)) == 1) setAnimation(obj, 1, 0);
}

// Runs the wait, play, hold and rewind cycle on the animation frame. The contact is cleared at the
// end, so chandbCollide has to report it again before the next call or the hero counts as gone.
void chandbProcess(Object* obj, GameState*) {
    ChandData& c = scriptData<ChandData>(obj);
    switch (c.engine.state) {
    case CHAND_WAITING:
        countStanding(obj, c);
        break;
    case CHAND_MOVING:
        if (obj->frame != animLastFrame(obj))
            objectAnimate(obj, -1);
        else
            c.engine.state = CHAND_DOWN;
        break;
    case CHAND_DOWN:
        stayDown(obj, c);
        break;
    case CHAND_BACK:
        // Rewinds one frame per call, and the state changes on the call after frame 0 is reached:
        // from frame 20 that takes 21 calls.
        if (obj->frame > 0)
            obj->frame = int16_t(obj->frame - 1);
        else
            c.engine.state = CHAND_WAITING;
        break;
    default:
        break;
    }
    c.engine.subState = CHAND_NOBODY;
}

void chandbCollide(Object* obj, GameState*) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr) return;
    ChandData& c = scriptData<ChandData>(obj);
    if (r->thisKind == 1) c.engine.subState = CHAND_NEAR;
    // Tested last so that standing wins over being near when one record satisfies both;
    // countStanding accepts only CHAND_STOOD_ON.
    if (r->otherKind == kContactStoodOn) c.engine.subState = CHAND_STOOD_ON;
}

void chandInit(Object* obj, GameState*) {
    ChandData& c = scriptData<ChandData>(obj);
    obj->flags |= OBJ_NOT_KEY_DRIVEN;
    c.engine.state = CHAND_WAITING;
    c.verticalSpeed = 0;
    c.gravity = kGravity;
    c.height = obj->pos.z;
}

// Keeps the drop in c.height and writes it to the object last, so whatever z the keyed path leaves
// is replaced. The keys run before the distance test, which therefore uses this frame's position.
void chandProcess(Object* obj, GameState* gs) {
    ChandData& c = scriptData<ChandData>(obj);
    const bool keyed = obj->placement != nullptr && obj->placement->keySet() != 0;
    if (keyed) {
        objectDefaultProcess(obj, gs);
        objectEvalKeys(obj, &c.cursors[0], &c.cursors[1], nullptr, 1);
    }
    if (const Object* hero = gs->player) {
        // Only the horizontal distance counts, and 64 bits keep the squares from overflowing.
        // Offsets of 800 and 700 give 1130000, below 1166400, so the hero is near; 800 and 800
        // give 1280000 and he is not. A reported CHAND_STOOD_ON is left alone, as the standing
        // count needs it.
        const int64_t dx = hero->pos.x - obj->pos.x, dy = hero->pos.y - obj->pos.y;
        if (dx * dx + dy * dy < kChandNear2 && c.engine.subState != CHAND_STOOD_ON) c.engine.subState = CHAND_NEAR;
    }
    const int32_t top = obj->placement != nullptr ? obj->placement->z() : c.height;
    switch (c.engine.state) {
    case CHAND_WAITING:
        countStanding(obj, c);
        break;
    case CHAND_MOVING: {
        // From rest the speed runs -8, -16, -24 and reaches the limit of -96 on the 12th frame,
        // after 624 units.
        c.verticalSpeed = c.verticalSpeed + c.gravity < kFastest ? kFastest : c.verticalSpeed + c.gravity;
        const int32_t bottom = chandBottom(obj, top);
        // Tests the height this step would reach, so the chandelier stops exactly on the bottom
        // and never passes below it.
        if (c.height + c.verticalSpeed <= bottom) {
            c.height = bottom;
            c.engine.state = CHAND_DOWN;
        } else {
            c.height += c.verticalSpeed;
        }
        break;
    }
    case CHAND_DOWN:
        stayDown(obj, c);
        break;
    case CHAND_BACK:
        if (c.height + kClimb >= top) {
            c.height = top;
            c.engine.state = CHAND_WAITING;
        } else {
            c.height += kClimb;
        }
        break;
    default:
        break;
    }
    // Cleared only after the switch has used it; chandCollide or the distance test must set it
    // anew for the next frame.
    c.engine.subState = CHAND_NOBODY;
    obj->pos.z = int16_t(c.height);
}

void chandCollide(Object* obj, GameState* gs) {
    const CollisionRecord* r = obj->collision;
    if (r == nullptr) return;
    // The contact is recorded for every chandelier, while the default collision handling is added
    // only for one with a key set, matching the split in chandProcess.
    if (r->otherKind == kContactStoodOn) scriptData<ChandData>(obj).engine.subState = CHAND_STOOD_ON;
    if (obj->placement != nullptr && obj->placement->keySet() != 0) objectDefaultCollide(obj, gs);
}

ChandView chandView(Object* obj) {
    const ChandData& c = scriptData<ChandData>(obj);
    return {c.verticalSpeed, c.standCount, c.offCount, c.height};
}

void axeInit(Object* obj, GameState*) {
    AxeData& a = scriptData<AxeData>(obj);
    // Without its block the axe swings at once.
    a.engine.state = obj->params != 0 && rd32(ptr32<uint8_t>(obj->params, 4)) != 0 ? AXE_DELAY : AXE_SWINGING;
    a.acceleration = kAxeAcceleration;
    a.speed = 0;
}

// Cycles through raised, swinging, hold and lifting, with the delay state used only before the
// first swing. The raised and hold waits last 20 calls each. The swing sound belongs to leaving
// the raised state, so a first swing from axeInit or the delay starts without it.
void axeProcess(Object* obj, GameState*) {
    AxeData& a = scriptData<AxeData>(obj);
    switch (a.engine.state) {
    case AXE_DELAY:
        a.counter += 1;
        if (a.counter == int32_t(paramWord(obj, 0))) {
            a.engine.state = AXE_SWINGING;
            a.counter = 0;
        }
        break;
    case AXE_RAISED:
        a.counter += 1;
        if (a.counter == kAxeWait) {
            playAt(obj, kAxeSwingSound, kAxeVolume, kAxeRange);
            a.engine.state = AXE_SWINGING;
            a.counter = 0;
        }
        break;
    case AXE_SWINGING:
        // From rest at angle 0 the speeds 2, 4, 6 add up to 870 after 29 frames; the 30th would
        // give 930 and is cut to 900, where the impact sound and chips are triggered once.
        a.speed = a.speed + a.acceleration > kAxeTopSpeed ? kAxeTopSpeed : a.speed + a.acceleration;
        if (obj->rot.y + a.speed >= kAxeDown) {
            obj->rot.y = kAxeDown;
            a.engine.state = AXE_HOLD;
            playAt(obj, kAxeImpactSound, kAxeVolume, kAxeRange);
            spawnChips(obj);
        } else {
            obj->rot.y = int16_t(obj->rot.y + a.speed);
        }
        break;
    case AXE_HOLD:
        a.counter += 1;
        if (a.counter == kAxeWait) {
            a.engine.state = AXE_LIFTING;
            a.counter = 0;
        }
        break;
    case AXE_LIFTING:
        // Lifting from 900 by 32 leaves 4 after 28 frames, and the 29th sets exactly 0 rather than
        // a negative angle.
        if (obj->rot.y - kAxeLift < 1) {
            obj->rot.y = 0;
            a.engine.state = AXE_RAISED;
        } else {
            obj->rot.y = int16_t(obj->rot.y - kAxeLift);
        }
        break;
    default:
        break;
    }
}

void axeCollide(Object* obj, GameState* gs) {
    // The axe hurts in every state but raised, so touching it during the delay, the hold or the
    // lift counts as well as during the swing.
    if (contactHeroHit(obj->collision, gs) && scriptData<AxeData>(obj).engine.state != AXE_RAISED)
        playerHurtByObject(obj, gs);
}

AxeView axeView(Object* obj) {
    const AxeData& a = scriptData<AxeData>(obj);
    return {a.counter, a.speed, a.acceleration};
}

void axeChipInit(FxParticle* p, FxParticleUpdateFn update, FxEmitter* emitter, Object* object,
                 const ModelPolygon* polygon, Addr32 vertices, const SVector* position, const SVector* velocity,
                 const SVector* acceleration, FxSystem* fx, int16_t life) {
    // The shard set-up has to come first, because the lines below read its position and velocity
    // and add to its vertices. The spawn height becomes the chip's floor.
    fxInitShard(p, update, emitter, object, polygon, vertices, position, velocity, acceleration, fx, life);
    p->modeArea[kChipFloor] = p->position.z;
    p->modeArea[kChipBounces] = 0;
    p->modeArea[kChipBounceSpeed] = p->velocity.z;
    for (int k = 0; k < 3; ++k) {
        p->vertices[k][0] = int16_t(p->vertices[k][0] + kChipCorners[k][0]);
        p->vertices[k][2] = int16_t(p->vertices[k][2] + kChipCorners[k][1]);
    }
}

void axeChipUpdate(FxParticle* p, FxSystem* fx) {
    // Looks one step ahead, before fxUpdateParticle runs, so the bounce is set before the chip
    // would sink through its floor.
    if (p->position.z + p->velocity.z <= p->modeArea[kChipFloor]) {
        const int16_t bounces = p->modeArea[kChipBounces];
        if (bounces <= 2) {
            // Works from the stored bounce speed, not the current velocity, which is downward by
            // now. A chip thrown up at 40 rebounds at 25, 10 and then 0; after the third bounce
            // the velocity is left alone and it can fall past the floor.
            const int16_t speed = int16_t(p->modeArea[kChipBounceSpeed] - (bounces < 2 ? 15 : 10));
            p->velocity.z = speed;
            p->modeArea[kChipBounceSpeed] = speed;
            p->modeArea[kChipBounces] = int16_t(bounces + 1);
        }
    }
    for (int k = 0; k < 3; ++k) {
        p->vertices[k][0] = int16_t(p->vertices[k][0] + kChipShrink[k][0]);
        p->vertices[k][2] = int16_t(p->vertices[k][2] + kChipShrink[k][1]);
    }
    fxUpdateParticle(p, fx);
}

AxeChipView axeChipView(const FxParticle* p) {
    return {p->modeArea[kChipFloor], p->modeArea[kChipBounces], p->modeArea[kChipBounceSpeed]};
}

// The three functions of a row must stay together, since process and collide read the data layout
// that init filled. Both level names share the same functions, and the animated chandelier is
// listed for one of them only.
const ObjectScript kChandelierRows[] = {
    {"chandb__", "horror__", chandbInit, chandbProcess, chandbCollide},
    {"chand___", "train___", chandInit, chandProcess, chandCollide},
    {"chand___", "horror__", chandInit, chandProcess, chandCollide},
    {"axe_____", "train___", axeInit, axeProcess, axeCollide},
    {"axe_____", "horror__", axeInit, axeProcess, axeCollide},
    {},
};
