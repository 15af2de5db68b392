#pragma once
// The one-line reports of a failing drop-file reader, on the local console:
// two bells, character 254, the stage's text, the upper-cased DropPath, the
// tail and a line break. Each then ends the program with exit code 0.

// Stage 1: " ERROR: " and "<name> not found!".
[[noreturn]] void ReportDropFileMissing(const char* fileName);
// Stage 2: " ERROR opening file:  " and "<name>!".
[[noreturn]] void ReportDropFileOpenFailed(const char* fileName);
// Stage 3, whose wording differs between the readers: the stage's text, the
// file's name and what follows the name ("!" or nothing).
[[noreturn]] void ReportDropFileReadFailed(const char* stageText, const char* fileName, const char* afterName);

// The stage-3 text of most readers.
constexpr const char* ErrorReadingFrom = " ERROR reading from file: ";
