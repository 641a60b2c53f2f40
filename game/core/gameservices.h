// The start-up's wiring of the services records: every entry of every record through which one
// subsystem calls another gets the real routine of the subsystem that owns it.
#pragma once

// Installs the game's routines in the records whose first contents are not all the owners' own:
// ObjectServices, RenderServices, PlayerDeathServices, the hero's neighbours, the instance walk's spawn
// and the power query's held object. ScriptServices, CameraServices, ShellServices, HubServices,
// WarpServices and LoopServices hold their owners' routines from the start.
void installGameServices();
