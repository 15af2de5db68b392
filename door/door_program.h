#pragma once
// The program's top level.

extern constinit bool GraphicsCaller;

void DoorStartup();
void ProbeGraphics();
void ShowTitle();
void DoorShutdown();
