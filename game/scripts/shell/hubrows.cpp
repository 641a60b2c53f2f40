/*
 * Gathers the scripts of the hub's objects in one table, tying each object name and a second key
 * to its init, process and collide handlers.
 */
#include "game/scripts/shell/hub.h"
#include "game/scripts/shell/markey.h"

// The all-null row ends the table. markey__ and start___ each stand twice because the same
// handlers serve two second keys; password has only objectNullHandler to run.
const ObjectScript kHubRows[] = {
    {"start___", "map_____", startInit, startProcess, nullptr},
    {"start___", "credits_", startInit, startProcess, nullptr},
    {"speaker_", "map_____", speakerInit, speakerProcess, nullptr},
    {"intro___", "map_____", introInit, introProcess, objectNullHandler},
    {"bobbox__", "map_____", bobboxInit, bobboxProcess, nullptr},
    {"select__", "map_____", selectInit, selectProcess, nullptr},
    {"password", "map_____", objectNullHandler, objectNullHandler, nullptr},
    {"mapgate_", "map_____", mapgateInit, mapgateProcess, mapgateCollide},
    {"lvltv___", "map_____", lvltvInit, lvltvProcess, lvltvCollide},
    {"lvllabl_", "map_____", nullptr, lvllablProcess, nullptr},
    {"markey__", "map_____", markeyInit, markeyProcess, nullptr},
    {"markey__", "qorop___", markeyInit, markeyProcess, nullptr},
    {"remrlow_", "map_____", objectNullHandler, remrlowProcess, objectNullHandler},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
