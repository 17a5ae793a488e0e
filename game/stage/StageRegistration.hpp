#pragma once
// Puts the event manager in the master scene, connects the characters to it, and registers the
// rooms of the build.
void RegisterStage();
