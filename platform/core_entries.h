#pragma once
// The core's own functions that the platform calls: the program, the serial
// interrupt handler, and the ends for what happens outside the core's flow.
#include <stdint.h>

#include "base/short_string.h"

// The core's program, which the platform's start-up runs once the machine is
// set up: start-up, the door body and the normal end; does not return.
[[noreturn]] void RunDoor();

// The core's ends for what happens outside its flow, called by the platform
// at a safe point of the main flow (one of its waits): a Ctrl-Break while
// the platform itself waits, a hang-up of a session without a caller's
// line, a request of the host to end with `exitCode`. Each ends the program
// through the shut-down hook; while the hook runs they do nothing, as the
// end under way is the one that counts.
void EndOnCtrlBreak();
void EndOnHangUp();
void EndOnRequest(uint8_t exitCode);

// What the core knows of the call, for the platform's log of runs: taken
// at the end, after the shut-down hook. Texts point into the core's state.
struct CallSummary {
    const uint8_t* callerName;
    uint8_t callerNameLength;
    const uint8_t* dropFile; // the drop file's name, empty for a local logon
    uint8_t dropFileLength;
    int16_t node;
    int16_t comPort;
    bool remote; // a caller on line, not a local logon
    bool setUpDone; // the start was through: the port open, the screen laid out
    bool minutesRead; // the node file's line 8 was read
    bool givenBack; // the rewritten node file took its place
    int16_t minutesBefore;
    int16_t minutesAfter;
    bool dropFileNamesNode;
    String nodeFile; // the DOS name of the node file the give-back rewrites
};
void SummarizeCall(CallSummary& summary);

// What a call's start reads and nothing more, for a check of the set-up:
// the configuration, the drop file (or the local logon), the first name,
// the IRQ argument. No shut-down hook is armed and no line is opened; a
// set-up error ends the program as at a call's start.
void ReadCallSetUp();

// What the give-back of the call that ReadCallSetUp read would find of its
// node's file, read as the give-back reads it, with nothing written.
struct NodeFileLook {
    uint16_t openError; // the open's DOS error, 0 when the file reads
    // The file is not found, and the temporary file of a rewrite cut short
    // reads as whole: the give-back would finish that rewrite first.
    bool rewriteToFinish;
    String logonLine;      // line 7
    int16_t minutes;       // line 8's number
    bool minutesAreNumber; // line 8 is a number, not a text the give-back refuses
};
void LookAtNodeFile(NodeFileLook& look);

// The core's serial interrupt handler, which the entry calls. With 1023 bytes
// waiting it drops a new byte rather than let the ring read as empty.
void PortInterrupt();
