// Load-time check of the level's signal streams, the "SignalStream" record of the level check
// (levelcheck.h): every Signal the check meets (the level header's, a placement's death signal, a
// parameter block's) leads to its stream, and each stream is walked command by command, so that a
// malformed level is refused at load instead of faulting while it plays.
#pragma once

#include <cstdint>

#include "game/events/commands.h"
#include "platform/sys/addr32.h"

namespace levelcheck {
class Checker;
}

// Walks the stream at `stream`: every command row below the table's size, with all its argument words
// inside the image, up to a row that stops it (end, goto); each argument word that the row declares an
// address (EventCommand::args) checked by its record: inside the image, whole and aligned as the
// record's rule asks, one of the level's own placements, object types or background models where the
// kind names those, and the record queued for the rule's own checks (a Signal's
// stream, a spline's keys, a group's placements); a changeModel's index must lie in the model table of
// its placement's type. The streams a command names are walked in turn.
// False with the fault noted in the checker.
bool signalStreamCheck(levelcheck::Checker& c, Addr32 stream);

// The rule of the level check that an argument kind's record is checked by (null for Value and for the
// kinds checked as one of the level's own records).
const char* eventArgRecordKind(EventArg kind);
