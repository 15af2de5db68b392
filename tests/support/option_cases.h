#pragma once
// The command-line options the Linux and the Windows program both take,
// each with what the program must answer: its exit code, the start of its
// standard output and all of its standard error (lines ending in LF; the
// Windows program's end in CR LF).
#include <string>
#include <vector>

struct OptionCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string standardOutputStart;
    std::string standardError;
};

extern const std::string UsageLines;
// What standard error gets for the refusal line `refusal`.
std::string RefusedWith(const std::string& refusal);
std::vector<OptionCase> SharedOptionCases();
