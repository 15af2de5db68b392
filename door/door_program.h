#pragma once
// The program's top level.

extern constinit bool GraphicsCaller;

void DoorStartup();
void ProbeGraphics();
void ShowTitle();
void DoorShutdown();
// Start-up, the door body and the normal end; does not return.
[[noreturn]] void RunDoor();
