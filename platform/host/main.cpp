#include <string>
#include <vector>

#include "platform/host/life/host.h"
#include "platform/core_entries.h"

int main(int argc, char** argv)
{
    HostStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
