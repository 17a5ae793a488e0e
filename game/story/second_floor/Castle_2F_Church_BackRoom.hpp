#pragma once
// The church's back room: a plain passage from the church's side door up the stair to the
// courtyard's 3F level. Nothing happens here; the default start reveals it and hands over control.
#include "game/stage/Stage.hpp"

class Castle_2F_Church_BackRoom : public Stage {};
