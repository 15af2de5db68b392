#pragma once
// The one record of what the door knows about the call.
#include <stdint.h>

#include "base/short_string.h"

struct StartTimeOfDay {
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
};

struct DoorInfoRecord {
    String FullName;
    String FirstName;
    String StatusTitle;
    String Location;
    String Phone;
    bool AnsiEnabled = true;
    int16_t SecurityLevel = 0;
    int32_t BaudRate = 0;
    int16_t MinutesLeft = 60;
    String SysopName;
    String ConfigLine4;
    int32_t LockedBaud = 0;
    String DropPath;
    String Alias;
    bool ErrorCorrected = false;
    int16_t NodeNumber = 1;
    int16_t IrqOverride = 0;
    bool StatusEnabled = true;
    uint8_t StatusPage = 0;
    int16_t ComPort = 0;
    StartTimeOfDay StartTime;
};

extern constinit DoorInfoRecord DoorInfo;

// Gives DoorInfo its defaults; the program does this first.
void ResetDoorInfo();
