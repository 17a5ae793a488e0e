#pragma once
// Names shared by every character's animator.
namespace Constants {
namespace CharacterAnimation {
inline constexpr const char* DEFAULT = "Default";
inline constexpr const char* WALK_UP = "WalkUp";
inline constexpr const char* WALK_RIGHT = "WalkRight";
inline constexpr const char* WALK_DOWN = "WalkDown";
inline constexpr const char* WALK_LEFT = "WalkLeft";
inline constexpr const char* IDLE_UP = "IdleUp";
inline constexpr const char* IDLE_RIGHT = "IdleRight";
inline constexpr const char* IDLE_DOWN = "IdleDown";
inline constexpr const char* IDLE_LEFT = "IdleLeft";
}  // namespace CharacterAnimation
}  // namespace Constants
