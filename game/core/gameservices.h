// The start-up's wiring of the services records: every entry of every record through which one
// subsystem calls another gets the real routine of the subsystem that owns it.
#pragma once

// Installs the game's routines in ObjectServices, ScriptServices, CameraServices, ShellServices,
// HubServices, RenderServices, WarpServices, PlayerDeathServices, LoopServices and the hero's
// neighbours.
void installGameServices();
