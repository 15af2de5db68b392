#pragma once
// What `vellamore --help` prints: the command line, every
// setting and link option, every exit code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/virtual_pc/life/program_options.h"

struct ExitCodeItem {
    const char* code; // a number, or "n" for the error number of a run-time error
    const char* meaning;
};

// The program's arguments and options, its environment settings with the
// options a link setting takes, and its exit codes.
struct UsageTables {
    const UsageItem* arguments;
    std::size_t argumentCount;
    const UsageItem* settings;
    std::size_t settingCount;
    const ExitCodeItem* exitCodes;
    std::size_t exitCodeCount;
};
const UsageTables& Usage();

std::string HelpText();
