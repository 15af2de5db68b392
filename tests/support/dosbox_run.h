#pragma once
// Runs build/dos/VELLAMOR.COM inside a headless DOSBox as a DOS BBS would:
// a drive C: of its own with the program and the test helper, a BBS tree
// as drive R:, COM1 as a null-modem link to a caller on a loopback port,
// the time of day set and keys typed before the door starts.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

struct DosboxRun {
    std::string program = VELLAMORE_DOS_PROGRAM;
    // The program is a measuring build that leaves its stack high water.
    bool measureStack = false;
    std::string driveR;               // host directory for R:
    std::vector<std::string> arguments;
    // Set in the DOS environment (SET NAME=value) before the door runs.
    std::vector<std::pair<std::string, std::string>> environment;
    // The loopback port of a caller that waits for DOSBox to dial (0: no
    // serial port at all).
    int callerPort = 0;
    // Typed at the keyboard before the door starts (at most 15 keys); CR is Enter.
    std::string keys;
    // Ctrl-C typed this many timer ticks after this character first shows
    // at this screen place (1-based; row 0: never).
    int ctrlCRow = 0, ctrlCColumn = 0;
    char ctrlCCharacter = 0;
    int ctrlCDelayTicks = 0;
    // Ctrl-Break (the BIOS's INT 1Bh) there instead of a typed Ctrl-C.
    bool ctrlBreak = false;
    // The DOS version that DOSBox reports ("3 0"; empty: its own).
    std::string dosVersion;
    // The largest file DOSBox may write, in bytes (-1: no limit): the host
    // disk under every drive full past this size.
    long fileSizeLimit = -1;
    // Every create on drive R: fails as on a drive that is not ready: DOS
    // asks INT 24h with this critical-error code, and its "fail" answer
    // fails the call (-1: drive R: is always ready).
    int criticalErrorOnDriveR = -1;
    // Time of day at the start.
    int hour = 10, minute = 47, second = 0;
    std::chrono::seconds timeout{90};
};

// Interrupt vectors and the PIC masks as the test helper saw them.
struct MachineState {
    std::vector<uint32_t> vectors; // 256 far pointers, empty when not taken
    uint8_t masterMask = 0, slaveMask = 0;
    bool valid() const { return vectors.size() == 256; }
};

struct DosboxResult {
    bool finished = false; // DOSBox ended inside the time-out
    int exitCode = -1;
    std::string standardOutput;
    ScreenImage screen;      // after the door
    ScreenImage titleScreen; // while the title showed (not valid when it never did)
    MachineState before, after;
    std::string log;         // DOSBox's own output, for failure messages
    // Bytes of each stack used at the deepest (measuring builds; -1 otherwise).
    int stackUsed = -1, interruptStackUsed = -1;
};

DosboxResult RunInDosbox(const DosboxRun& run);

// The BIOS tick count at which DOSBox's DOS reports the time of day as
// hour:minute:second.00 or just after.
uint32_t DosboxTicksFor(int hour, int minute, int second);
