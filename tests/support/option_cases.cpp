/*
 * Holds the expected answers as a table, building each refusal from the same usage text that the
 * help cases expect.
 */
#include "tests/support/option_cases.h"

// Built during static initialization, so another file's global initializer must not rely on it or
// on the functions below.
const std::string UsageLines = "Usage: vellamore CONFIG [/L | IRQ]\n"
                               "       vellamore --check CONFIG [/L | IRQ]\n";

std::string RefusedWith(const std::string& refusal)
{
    return refusal + "\n" + UsageLines + "Try vellamore --help for more.\n";
}

std::vector<OptionCase> SharedOptionCases()
{
    // Letters in a cluster count from left to right: -hx gives the usage with exit code 0, while
    // -xh is refused at x with exit code 1.
    return {
        {{"-h"}, 0, UsageLines, ""},
        {{"--help", "door.cfg"}, 0, UsageLines, ""},
        {{"-V"}, 0, "vellamore 1.00\n", ""},
        {{"--vers"}, 0, "vellamore 1.00\n", ""},
        {{"-x"}, 1, "", RefusedWith("vellamore: unknown option -x")},
        {{"-hx"}, 0, UsageLines, ""},
        {{"-xh"}, 1, "", RefusedWith("vellamore: unknown option -x")},
        {{"--frobnicate", "door.cfg"}, 1, "", RefusedWith("vellamore: unknown option --frobnicate")},
        {{"--help=x"}, 1, "", RefusedWith("vellamore: option --help takes no value")},
        {{"--check", "-x", "door.cfg"}, 1, "", RefusedWith("vellamore: unknown option -x")},
    };
}
