#include <string>
#include <vector>

#include "platform/core_entries.h"
#include "platform/virtual_pc/life/program.h"

int main(int argc, char** argv)
{
    StartProgram(std::vector<std::string>(argv + 1, argv + argc));
    RunDoor();
}
