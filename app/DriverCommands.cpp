// The driver commands of every subsystem. Each subsystem keeps its commands in a file of its own
// beside this one (app/Commands*.cpp) and adds its registration call here.
#include "app/Driver.hpp"

void RegisterPlayerDriverCommands();

void RegisterRoomDriverCommands();

void RegisterTitleDriverCommands();

void RegisterUiDriverCommands();

void RegisterSaveDriverCommands();

void RegisterBenchDriverCommands();

void RegisterDialogueDriverCommands();

void RegisterStoryDriverCommands();

void RegisterAllDriverCommands() {
    RegisterCoreDriverCommands();
    RegisterSaveDriverCommands();
    RegisterBenchDriverCommands();
    RegisterRoomDriverCommands();
    RegisterPlayerDriverCommands();
    RegisterTitleDriverCommands();
    RegisterUiDriverCommands();
    RegisterDialogueDriverCommands();
    RegisterStoryDriverCommands();
}
