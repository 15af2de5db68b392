#include <string>
#include <vector>

#include "platform/core_entries.h"
#include "platform/posix/life/usage.h"
#include "platform/virtual_pc/life/program.h"

int main(int argc, char** argv)
{
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    StartProgram(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
