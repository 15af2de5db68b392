#pragma once
// The command line's options as the C library reads them: getopt_long,
// which glibc and mingw-w64's C library both have, for the reading of
// life/program_options.h.
#include <cstdint>

// An option there is: its long name and the value that stands for it, which
// is its short letter too where it has one.
struct ProgramOptionName {
    const char* name;
    int value;
    bool hasLetter;
};

struct OptionStep {
    enum class Kind : uint8_t { Option, Refused, End } kind;
    // Option: the value of the option found. Refused: the short letter that
    // is no option, or the value of a long option given a value, or 0.
    int value;
    // Refused: the argument as the command line gave it.
    const char* given;
    // End: the first argument that is no option (after a "--" that ended them).
    int next;
};

// The next step of the reading; `first` on the first call, which starts it
// at the first argument. The options end at the first argument that is
// none, whatever the environment says of GNU's reordering.
OptionStep NextProgramOption(int argc, char** argv, const ProgramOptionName* names, int count, bool first);
