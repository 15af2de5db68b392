// The options through the C library's getopt_long, which glibc and
// mingw-w64 have alike.
#include "platform/virtual_pc/life/command_line.h"

#include <getopt.h>
#include <string>
#include <vector>

OptionStep NextProgramOption(int argc, char** argv, const ProgramOptionName* names, int count, bool first)
{
    // Both tables outlive the call because the reading goes on over several calls; only the first
    // call builds them, so the names passed later are not looked at.
    static std::vector<option> longOptions;
    static std::string shortOptions;
    if (first) {
        longOptions.clear();
        shortOptions = "+"; // no reordering: the options end at the configuration file
        for (int i = 0; i < count; ++i) {
            longOptions.push_back(option{names[i].name, no_argument, nullptr, names[i].value});
            if (names[i].hasLetter)
                shortOptions += static_cast<char>(names[i].value);
        }
        // getopt_long gets no count: an entry of zeros must end the table.
        longOptions.push_back(option{nullptr, 0, nullptr, 0});
        // Keeps getopt_long from printing its own message, since the refusal is returned to the
        // caller for wording.
        opterr = 0;
        optind = 1;
    }
    const int found = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (found == -1)
        return {OptionStep::Kind::End, 0, nullptr, optind};
    if (found != '?')
        return {OptionStep::Kind::Option, found, nullptr, optind};
    return {OptionStep::Kind::Refused, optopt, optind > 0 && optind <= argc ? argv[optind - 1] : "", optind};
}
