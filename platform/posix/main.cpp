#include <string>
#include <vector>

#include "platform/core_entries.h"
#include "platform/posix/life/setup_check.h"
#include "platform/posix/life/usage.h"
#include "platform/virtual_pc/life/program.h"

int main(int argc, char** argv)
{
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    if (argc >= 2 && std::string(argv[1]) == "--check")
        RunSetupCheck(std::vector<std::string>(argv + 2, argv + argc));
    StartProgram(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
