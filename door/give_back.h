#pragma once
// Gives the caller back the minutes the call has used so far.
#include <stdint.h>

#include "base/short_string.h"

void GiveTimeBack();

// The DOS names of node `node`'s user-information file and of the
// temporary file its rewrite goes through.
String UserInfoPath(int16_t node);
String TempFilePath(int16_t node);

// What the give-back did, for the end's summary of the call.
struct GiveBackFigures {
    bool minutesRead;
    bool done;
    int16_t before;
    int16_t after;
};
extern constinit GiveBackFigures GiveBackResult;
