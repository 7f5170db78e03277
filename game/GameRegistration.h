#pragma once

// Makes the game's component types known by name to scene files and the scene checker. The engine
// libraries register their own types (engine::Register*Types).
void RegisterGameTypes();

// Every type a shipped scene or template may name: the engine libraries' and the game's, as the
// executable registers them at start-up (and the tools and tests that load the game's content).
void RegisterEveryType();
