#include <string>
#include <vector>

#include "platform/host/life/host.h"
#include "platform/host/life/usage.h"
#include "platform/process.h"

int main(int argc, char** argv)
{
    if (AnswerHelpOrVersion(argc, argv))
        return 0;
    HostStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
