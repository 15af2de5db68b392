#pragma once
// The drop-file readers. Each fills the caller fields of DoorInfo from its
// file in DropPath, or reports the failing stage and ends the program.
#include "base/short_string.h"

bool FileExists(const String& name);

void ReadDoorSys();
void ReadDorinfo1Def();
void ReadCallinfoBbs();
void ReadSfdoorsDat();
void ReadChainTxt();
void ReadTribbsSys();
void ReadPcboardSys();
void ReadDoor32Sys();
