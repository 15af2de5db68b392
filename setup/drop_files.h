#pragma once
// The drop-file readers. Each fills the caller fields of DoorInfo from its
// file in DropPath, or reports the failing stage and ends the program.
#include "base/short_string.h"

bool FileExists(const String& name);

// What a reader found besides DoorInfo's fields: the name of the file it
// read, and whether the file names the caller's node. CHAIN.TXT and
// DORINFO1.DEF name none, nor does a CALLINFO.BBS that ends before its
// node line: a BBS that runs several nodes writes them alike for each.
struct DropFileFacts {
    String name;
    bool namesNode;
};
extern constinit DropFileFacts DropFileRead;

// The node of a call whose drop file names none is the one the sysop's
// setting names; a file that names one keeps it, and a setting that says
// otherwise gets a note. A setting that is no node number ends the program.
void ApplyNodeSetting();

void ReadDoorSys();
void ReadDorinfo1Def();
void ReadCallinfoBbs();
void ReadSfdoorsDat();
void ReadChainTxt();
void ReadTribbsSys();
void ReadPcboardSys();
void ReadDoor32Sys();
