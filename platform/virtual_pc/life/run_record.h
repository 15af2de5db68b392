#pragma once
// What the end of a run tells the sysop besides the screen: the notes held
// for standard error, and the line of the run log (VELLAMORE_LOG).
#include <cstdint>
#include <string>
#include <vector>

// A line for standard error at the end, written after the terminal has been
// given back, with the program's name in front.
void HoldNoteForSysop(const std::string& text);
const std::vector<std::string>& NotesForSysop();

// Why the run ended, when the exit code alone does not tell it (a bad
// setting, a line that cannot be opened, an ending signal): the latest wins.
void RecordEndReason(const std::string& reason);
// A set-up message's bytes as the core hands them over for a copy (without
// the bells of an error): the last of a start that ended at once is the
// set-up error that ended it.
void RecordSetupMessage(const uint8_t* bytes, uint16_t count);

// Every whole set-up message of the run, without its square and line end.
const std::vector<std::string>& SetupMessages();

// The log's line for this run, LF at its end: when, node, caller, drop file,
// line, line 8 before and after, exit code and why. `comLinks` are the COM
// settings, `now` the local time as "YYYY-MM-DD HH:MM:SS".
std::string RunLogLine(uint8_t exitCode, const std::string& now, const std::string (&comLinks)[4]);

// At every end: the run's line appended to the log that the settings name,
// and a note on standard error when that fails.
void WriteRunLog(uint8_t exitCode);
