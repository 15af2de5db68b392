#include <string>
#include <vector>

#include "platform/core_entries.h"
#include "platform/host/life/host.h"
#include "platform/host/life/setup_check.h"
#include "platform/host/life/usage.h"

int main(int argc, char** argv)
{
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    if (argc >= 2 && std::string(argv[1]) == "--check")
        RunSetupCheck(std::vector<std::string>(argv + 2, argv + argc));
    HostStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
