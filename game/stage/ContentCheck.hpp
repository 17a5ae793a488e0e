#pragma once
// The content checker: proves that every name a map or a dialogue script uses exists.
//   - every handler named in a room's map exists in its room script;
//   - every block a room script starts exists in its dialogue, and the script parses;
//   - every command a dialogue calls is a handler of the room or a command every room knows;
//   - every door's and walk-in spot's TargetScene and TargetPosition is valid (the map loader);
//   - every variable a dialogue reads without declaring it is a quest (or a variable the rooms set);
//   - every speaker is in the speaker table.
// Each fault is printed with its file and place. Returns the number of faults.
#include <iosfwd>

int CheckContent(std::ostream& out);
