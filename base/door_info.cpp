#include "base/door_info.h"

// The stored record holds only zeros, so it takes no room in the DOS
// program's file (a record with its defaults would be stored whole, 2.3 KB
// of mostly zeros); ResetDoorInfo gives it the defaults when the program
// starts, before anything reads it.
namespace {

constexpr DoorInfoRecord AllZero()
{
    DoorInfoRecord record;
    record.AnsiEnabled = false;
    record.MinutesLeft = 0;
    record.NodeNumber = 0;
    record.StatusEnabled = false;
    return record;
}

} // namespace

constinit DoorInfoRecord DoorInfo = AllZero();

void ResetDoorInfo() { DoorInfo = DoorInfoRecord{}; }
