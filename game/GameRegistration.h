#pragma once

// Makes the game's component types known by name to scene files and the scene checker. The engine
// libraries register their own types (engine::Register*Types); the game executable calls both.
void RegisterGameTypes();
