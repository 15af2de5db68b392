#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/windows/life/windows_life.h"

int main(int argc, char** argv)
{
    WindowsStart(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
