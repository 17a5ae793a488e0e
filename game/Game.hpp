#pragma once
// Wiring of the whole game: every subsystem registers its scenes, hooks and state-dump sections.
namespace Game {
void Setup();
}
