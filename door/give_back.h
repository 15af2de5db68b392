#pragma once
// Gives the caller back the minutes the call has used so far.
#include <stdint.h>

void GiveTimeBack();

// What the give-back did, for the end's summary of the call.
struct GiveBackFigures {
    bool minutesRead;
    bool done;
    int16_t before;
    int16_t after;
};
extern constinit GiveBackFigures GiveBackResult;
