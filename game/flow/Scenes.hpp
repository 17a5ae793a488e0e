#pragma once
// Registers every scene of the build with the engine's scene manager.
void RegisterCoreScenes();   // Master, UI, Talk, Title
void RegisterGameScenes();   // all of the above and every room the build has
