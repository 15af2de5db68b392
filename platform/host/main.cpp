#include <string>
#include <vector>

#include "door/door_program.h"
#include "platform/host/host.h"

int main(int argc, char** argv)
{
    HostStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
