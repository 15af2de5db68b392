#pragma once
// The two status rows at the bottom of the local screen and the call clock.
#include <stdint.h>

constexpr uint8_t StatusAttr = 112;
constexpr uint16_t CursorHiddenShape = 0x2000;

// The cursor shape from before the door first hid it; -1 until read.
extern constinit int16_t SavedCursorShape;

void DrawStatusLine(bool clear);
int16_t MinutesOnline();
void HideCursor();
void RestoreCursor();
