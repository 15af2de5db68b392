#pragma once
// The host's text-mode cell memory and cursor, shown by the terminal view.
#include <cstdint>

struct VideoState {
    uint16_t cells[80 * 25];
    uint8_t cursorColumn;
    uint8_t cursorRow;
    uint16_t cursorShape;
};

const VideoState& HostVideo();
// Redraws the terminal view when one is active and something changed.
void HostRefreshScreen();
void HostSetScreenViewActive(bool active);
// Writes the 4000-byte image (character, attribute pairs) to a file.
bool HostWriteScreenDump(const char* path);
