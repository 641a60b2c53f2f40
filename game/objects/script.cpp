/*
 * Binds the object types of a level to the functions that run them. At level load the resolver
 * matches a type's script name and the level theme against two registries and stores the row index
 * in the type; it also fills the spawn table with types found by object name. Later the init,
 * process and collide binders go from an object's type back to its row and take the function
 * there, or a default when there is no row. The index counts through both registries end to end,
 * so they must be installed before a level is resolved and stay unchanged while its types are in
 * use.
 */
#include "game/objects/script.h"

#include <cstring>

#include "game/core/diag.h"
#include "game/core/gamestate.h"
#include "game/core/levelfile.h"
#include "game/objects/anim.h"
#include "game/objects/keytrack.h"
#include "game/objects/primitive.h"

namespace {

// This single row is its own end row, so an uninstalled registry can be walked without a null
// check.
const ObjectScript kEmptyRegistry[1] = {};

constexpr int kNameBytes = 8;

// The level theme is lower-cased in place up to its first "_", within its 8 characters.
void lowerCaseTheme(char* theme) {
    // Digits already carry bit 0x20 and stay as they are, but "_" (0x5F) would become 0x7F, hence
    // the stop.
    for (int i = 0; i < kNameBytes && theme[i] != '_'; ++i)
        theme[i] = char(theme[i] | 0x20);
}

// A row that merely lacks a name is not the end; findRow steps over it. The tags take no part.
bool rowIsEnd(const ObjectScript& row) {
    return row.name == nullptr && row.theme == nullptr && row.init == nullptr && row.process == nullptr &&
           row.collide == nullptr;
}

const char* nameAt(Addr32 a) {
    return ptr32<char>(a, kNameBytes);
}

// Calls f(def) for each ObjectDef of the level: the list ends at the entry equal to its own address,
// null entries are skipped.
template <class F> void forEachLevelObjectDef(const LevelHeader* level, F f) {
    const Addr32 list = levelObjectDefList(level);
    if (list == 0) return;
    for (Addr32 at = list;; at += 4) {
        const Addr32 entry = *ptr32<uint32_t>(at);
        if (entry == list) return;
        if (entry == 0) continue;
        if (f(ptr32<ObjectDef>(entry))) return;
    }
}

// The first row of `rows` for the script name under the theme (a theme-less row serves every theme);
// -1 for none. `nameSeen` is set when a row carries the name under another theme.
int16_t findRow(const ObjectScript* rows, const char* scriptName, const char* theme, bool* nameSeen) {
    // Order decides: a theme-less row placed ahead of a themed one of the same name hides it. When
    // the level has no theme, only theme-less rows can match.
    for (int16_t i = 0; scriptName != nullptr && !rowIsEnd(rows[i]); ++i) {
        const ObjectScript& row = rows[i];
        if (row.name == nullptr || !objectNameEquals(row.name, scriptName)) continue;
        *nameSeen = true;
        if (row.theme == nullptr || (theme != nullptr && objectNameEquals(row.theme, theme))) return i;
    }
    return -1;
}

int16_t rowCount(const ObjectScript* rows) {
    int16_t n = 0;
    while (!rowIsEnd(rows[n]))
        ++n;
    return n;
}

// The registry row an ObjectDef names; null for -1 and for a row past the end of the registries (a type
// that no level load bound, such as the hero's own, may carry any value).
const ObjectScript* rowOf(const Object* obj) {
    return objectScriptRow(obj->def != nullptr ? obj->def->scriptRow() : -1);
}

} // namespace

bool objectHasScriptTag(const Object* obj, uint32_t tag) {
    const ObjectScript* row = obj != nullptr ? rowOf(obj) : nullptr;
    return row != nullptr && (row->tags & tag) != 0;
}

namespace {

ObjectDef* findInLevel(const LevelHeader* level, const char* name) {
    if (name == nullptr || level == nullptr) return nullptr;
    ObjectDef* found = nullptr;
    // Returning true ends the walk, so of two types with the same name the earlier in the list is
    // found.
    forEachLevelObjectDef(level, [&](ObjectDef* def) {
        if (def->objectName() != 0 && objectNameEquals(nameAt(def->objectName()), name)) found = def;
        return found != nullptr;
    });
    return found;
}

} // namespace

const ObjectScript* ObjectScriptTable = kEmptyRegistry;
const ObjectScript* UnregisteredScriptTable = kEmptyRegistry;

namespace {
const ObjectScriptReset kNoResets[1] = {nullptr};
const ObjectScriptReset* gLevelResets = kNoResets;
} // namespace

// The arrays are kept by pointer, not copied, so they must stay alive while installed.
void objectScriptsInstall(const ObjectScript* rows, const ObjectScript* unregistered,
                          const ObjectScriptReset* levelResets) {
    ObjectScriptTable = rows != nullptr ? rows : kEmptyRegistry;
    UnregisteredScriptTable = unregistered != nullptr ? unregistered : kEmptyRegistry;
    gLevelResets = levelResets != nullptr ? levelResets : kNoResets;
}

void objectScriptsLevelReset() {
    for (const ObjectScriptReset* r = gLevelResets; *r != nullptr; ++r)
        (*r)();
}

const ObjectScript* objectScriptRow(int16_t row) {
    if (row < 0) return nullptr;
    // With 100 main rows, row 103 is row 3 of the second registry.
    const int16_t main = rowCount(ObjectScriptTable);
    if (row < main) return &ObjectScriptTable[row];
    return row - main < rowCount(UnregisteredScriptTable) ? &UnregisteredScriptTable[row - main] : nullptr;
}

// Rows are addressed by position, as the count effect does with row 7 for its puff, so inserting a
// name would shift the rows after it. Rows 37 to 39, "cola____" to "colc____", are the ones the
// level's three names fill.
SpawnRow SpawnTable[kSpawnTableRows + 1] = {
    {"box_____", nullptr}, {"sphere__", nullptr}, {"shadow__", nullptr}, {"shadow2_", nullptr},
    {"shadow3_", nullptr}, {"hud_____", nullptr}, {"flame___", nullptr}, {"puffa___", nullptr},
    {"splata__", nullptr}, {"dbg_cam_", nullptr}, {"helmet__", nullptr}, {"fpower__", nullptr},
    {"whack___", nullptr}, {"fonts___", nullptr}, {"vuzeyes_", nullptr}, {"chrganm_", nullptr},
    {"pufstar_", nullptr}, {"sparka__", nullptr}, {"sparkb__", nullptr}, {"sparkd__", nullptr},
    {"deqor___", nullptr}, {"zapflsh_", nullptr}, {"zapelec_", nullptr}, {"bomb____", nullptr},
    {"explode_", nullptr}, {"babyres_", nullptr}, {"skelh___", nullptr}, {"cavetl__", nullptr},
    {"rplank__", nullptr}, {"fball___", nullptr}, {"bigblk__", nullptr}, {"pball___", nullptr},
    {"colfire_", nullptr}, {"tailpuf_", nullptr}, {"ptbug___", nullptr}, {"boulder_", nullptr},
    {"sptball_", nullptr}, {"cola____", nullptr}, {"colb____", nullptr}, {"colc____", nullptr},
    {"zomarm__", nullptr}, {"zomleg__", nullptr}, {"huckhed_", nullptr}, {"sunglass", nullptr},
    {"waterfx_", nullptr}, {"dbgfont_", nullptr}, {"cammode_", nullptr}, {"ice_____", nullptr},
    {"icecube_", nullptr}, {"introfx_", nullptr}, {"puffb___", nullptr}, {"btimer__", nullptr},
    {"smokeb__", nullptr}, {"starz___", nullptr}, {"mapicon_", nullptr}, {nullptr, nullptr},
};

Addr32 levelObjectDefList(const LevelHeader* level) {
    return rd32(reinterpret_cast<const uint8_t*>(level) + lvh::kObjectDefs);
}

// Both sides must have 8 readable bytes, and case matters.
bool objectNameEquals(const void* a, const void* b) {
    return rd32(a) == rd32(b) &&
           rd32(static_cast<const uint8_t*>(a) + 4) == rd32(static_cast<const uint8_t*>(b) + 4);
}

bool objectIsNamed(const Object* obj, const char* name) {
    return obj != nullptr && obj->def != nullptr && obj->def->objectName() != 0 &&
           objectNameEquals(ptr32<char>(obj->def->objectName(), 8), name);
}

void spawnTableClear() {
    for (SpawnRow* row = SpawnTable; row->name != nullptr; ++row)
        row->def = nullptr;
}

ObjectDef* objectDefFind(const char* name) {
    return gGameState != nullptr ? findInLevel(gGameState->levelHeader, name) : nullptr;
}

ObjectDef* findLevelObjectByName(const char* name) {
    return objectDefFind(name);
}

void objectScriptsResolveLevel(LevelHeader* level) {
    const uint8_t* header = reinterpret_cast<const uint8_t*>(level);
    char* theme = rd32(header + lvh::kTheme) != 0
                      ? ptr32<char>(rd32(header + lvh::kTheme), kNameBytes)
                      : nullptr;
    // This must come before the matching, which is byte for byte: up to its first "_", a registry
    // theme can only match when its letters are lower case.
    if (theme != nullptr) lowerCaseTheme(theme);

    forEachLevelObjectDef(level, [&](ObjectDef* def) {
        bool nameSeen = false;
        const char* scriptName = def->scriptName() != 0 ? nameAt(def->scriptName()) : nullptr;
        int16_t taken = findRow(ObjectScriptTable, scriptName, theme, &nameSeen);
        if (taken < 0) {
            // Tried only when the main registry has no row; nameSeen carries over, so a theme
            // mismatch in either registry is enough for the message below.
            taken = findRow(UnregisteredScriptTable, scriptName, theme, &nameSeen);
            if (taken >= 0) taken = int16_t(taken + rowCount(ObjectScriptTable));
        }
        // Storing -1 also replaces a row left by an earlier load, so the type falls back to the
        // defaults.
        def->setScriptRow(taken);
        // A name in neither registry gets the defaults without a message; only one known under
        // another theme is reported.
        if (taken < 0 && nameSeen) {
            diagPrintf("the %.8s object running the \n",
                       def->objectName() != 0 ? nameAt(def->objectName()) : "");
            diagPrintf("%.8s script is not setup for this level\n", scriptName);
        }
        return false;
    });

    for (SpawnRow* row = SpawnTable; row->name != nullptr; ++row)
        row->def = findInLevel(level, row->name);
    // These rows come after the loop over the table's own names because they replace what it
    // found; a zero name leaves the row null.
    for (int k = 0; k < 3; ++k) {
        const Addr32 name = rd32(header + lvh::kTierNames + 4 * k);
        SpawnTable[kSpawnLevelRowFirst + k].def = name != 0 ? findInLevel(level, nameAt(name)) : nullptr;
    }
}

void objectCallInit(Object* obj) {
    if (const ObjectScript* row = rowOf(obj)) {
        // A row without an init means nothing to do; the default is for types without a row, not
        // for rows without the function.
        if (row->init != nullptr) row->init(obj, gGameState);
    } else {
        objectDefaultInit(obj, gGameState);
    }
    obj->flags2 |= OBJ2_INIT_DONE;
    // The flag is read after init has run, so a script's init can still decide whether the
    // placement's keys apply.
    if (!(obj->flags & OBJ_NOT_KEY_DRIVEN)) objectApplyPlacementKeys(obj, gGameState);
}

void objectBindProcess(Object* obj) {
    const ObjectScript* row = rowOf(obj);
    // A null process in the row is stored as null and not replaced by the default.
    obj->process = row != nullptr ? row->process : objectDefaultProcess;
}

void objectBindCollide(Object* obj) {
    const ObjectScript* row = rowOf(obj);
    obj->collide = row != nullptr ? row->collide : objectDefaultCollide;
}

void objectDefaultInit(Object* obj, GameState*) {
    const Placement* p = obj->placement;
    const Addr32 keySet = p != nullptr ? p->keySet() : 0;
    // Without a key set, or with one whose first word is 0, the object is set up to fall. Under
    // springStep, from rest, its z speed goes -10, -20 and so on, and stays at -100 from the tenth
    // step.
    if (keySet == 0 || *ptr32<uint32_t>(keySet) == 0) {
        obj->acceleration()[2] = -10;
        for (int i = 0; i < 3; ++i)
            obj->velocityLimit()[i] = 100;
    }
}

void objectDefaultProcess(Object* obj, GameState* gameState) {
    if (obj->def != nullptr && obj->def->animTable() != 0) objectAnimate(obj, -1);
    if (gObjectServices.callObjectCarryPlayer != nullptr)
        gObjectServices.callObjectCarryPlayer(obj, gameState);
}

void objectDefaultCollide(Object* obj, GameState* gameState) {
    const CollisionRecord* c = obj->collision;
    auto bodyOrSphere = [](int16_t kind) { return kind == 5 || kind == 1; };
    // Two objects other than the player compare strength: class 2 against class 3 is killed, while
    // equal classes both survive because the test is strict. Such a contact ends here either way,
    // without the touch service.
    if (c != nullptr && (gameState == nullptr || c->other != gameState->player) &&
        bodyOrSphere(c->otherKind) && bodyOrSphere(c->thisKind)) {
        // A primitive flagged 0x8000 in its first word is never outmatched.
        if (rd32(ptr32<uint8_t>(c->thisPrim, 4)) & 0x8000) return;
        if (primitiveClass(c->thisPrim, c->thisKind) < primitiveClass(c->otherPrim, c->otherKind) &&
            gObjectServices.objectKillUnlessDead != nullptr)
            gObjectServices.objectKillUnlessDead(obj);
        return;
    }
    // Reached without a collision record, on contact with the player, and for primitive kinds
    // other than 5 and 1.
    if (gObjectServices.callObjectTouchPlayer != nullptr)
        gObjectServices.callObjectTouchPlayer(obj, gameState);
}

void objectNullHandler(Object*, GameState*) {}
