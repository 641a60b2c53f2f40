// The user's base folders, worked out one way for the settings file and the saves: a variable of the
// base-directory rules ($XDG_CONFIG_HOME, $XDG_DATA_HOME) counts only when it holds an absolute path (a
// relative one is ignored, as those rules say, since it would move with the current folder), else
// the folder under the home. The home is $HOME when it is an absolute path, else the home the password
// database gives the user (getpwuid); with neither there is no home, and no base folder.
#pragma once

#include <string>

// The home folder; empty when there is none.
std::string sysUserHome();
// $XDG_CONFIG_HOME, else <home>/.config; empty when there is no home.
std::string sysConfigHome();
// $XDG_DATA_HOME, else <home>/.local/share; empty when there is no home.
std::string sysDataHome();

// Tests: replaces the password database's answer (the user's home, empty for none); null puts the
// database back.
using SysPasswordHomeLookup = std::string (*)();
void sysSetPasswordHomeLookup(SysPasswordHomeLookup lookup);
