#pragma once
// The functions every scene's dialogue script may call besides the language's own, reading the
// saved story state:
//   has_item("牢屋のカギ")      true while the item is in the bag
//   quest_done("カギを手に入れた")  true once the quest is completed
//   has_event("大臣と話した")    true once the story event happened
//   <<if has_item("たいまつ")>> ... <<endif>>    — {has_item("剣")} shows True or False
// Before the save data is loaded all of them are false.
#include "engine/dialogue/Functions.hpp"

const ke::dialogue::FunctionLibrary& DialogueFunctions();
