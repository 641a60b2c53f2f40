#include "game/scripts/unreg/unreg.h"

#include "game/objects/lifecycle.h"
#include "game/objects/script.h"
#include "game/scripts/common/services.h"

namespace unreg {

uint32_t sfx(int32_t id) {
    constexpr int32_t kVolume = 90, kCentre = 64;
    return gScriptServices.sfxPlay != nullptr ? gScriptServices.sfxPlay(id, kVolume, kCentre, 0) : 0;
}

Object* spawnPartner(Addr32 placement) {
    if (placement == 0) return nullptr;
    Placement* p = ptr32<Placement>(placement);
    // A partner already in play is linked as it stands: its init never runs twice.
    if (p->liveObject() != 0) return unreg::liveOf(placement);
    p->setFlags(p->flags() | PLACE_NO_INIT);
    Object* o = objectSpawnPlacement(p);
    if (o == nullptr) return nullptr;
    if (o->params != 0) setWord(o->params, 0, word(o->params, 0) | 0x2);
    objectCallInit(o);
    return o;
}

} // namespace unreg
