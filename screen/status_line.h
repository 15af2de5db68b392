#pragma once
// The two status rows at the bottom of the local screen and the call clock.
#include <stdint.h>

#include "base/text_attribute.h"
#include "platform/video.h"

// The local screen: the work window on rows 1 to 23, the status rows below.
constexpr uint8_t WorkWindowBottom = 23;
constexpr uint8_t StatusTop = WorkWindowBottom + 1;
constexpr uint8_t StatusBottom = ScreenRows;

// The cursor shape from before the door first hid it; -1 until read.
extern constinit int16_t SavedCursorShape;

void DrawStatusLine(bool clear);
int16_t MinutesOnline();
void HideCursor();
void RestoreCursor();
