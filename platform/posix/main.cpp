#include <string>
#include <vector>

#include "platform/core_entries.h"
#include "platform/posix/life/host.h"
#include "platform/posix/life/usage.h"

int main(int argc, char** argv)
{
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    HostStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
