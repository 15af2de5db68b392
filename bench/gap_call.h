#pragma once
// The call the remote-run benchmarks make: a DOOR.SYS for JOHN SMITH on
// COM1 at 19200, node 1, 60 minutes left, and node 1's file logged on at
// 00:00 with 20 minutes.
#include "tests/support/bbs_tree.h"
#include "tests/support/door_call.h"

inline void PrepareGapCall(const BbsTree& tree)
{
    tree.WriteConfig({"GAP", "R:\\DROP\\", "SYSOP", "", "0"});
    tree.WriteDropFile("DOOR.SYS", DoorSys(DoorSysCall{}));
    tree.WriteUserInfo(1, NumberedUserInfo("00:00", "20"));
}
