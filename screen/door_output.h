#pragma once
// Output to both screens: the local one through the ANSI interpreter, the
// caller's byte by byte through SendChar when there is a caller.
#include <stdint.h>

#include "base/short_string.h"

String BuildColorSequence(uint16_t attribute);
void RemoteWrite(const String& text);
void LocalSetColor(int16_t foreground, int16_t background);
void DoorWrite(const String& text);
void DoorWriteLn(const String& text);
void DoorSetColor(int16_t foreground, int16_t background);
void DoorClearScreen();
