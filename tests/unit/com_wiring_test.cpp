#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/virtual_pc/settings/com_wiring.h"

namespace {

struct WiringCase {
    std::string setting;
    bool accepted;
    std::string linkSetting;
    int irq;
};

TEST(ComWiring, TakesTheIrqOptionOutAndLeavesTheLinkSetting)
{
    const std::vector<WiringCase> cases = {
        {"", true, "", 0},
        {"tcp:localhost:2323", true, "tcp:localhost:2323", 0},
        {"tcp:localhost:2323,irq=5", true, "tcp:localhost:2323", 5},
        {"fd:3,telnet,irq=10", true, "fd:3,telnet", 10},
        {"fd:3,irq=15,telnet", true, "fd:3,telnet", 15},
        {"listen:[::1]:23,irq=2", true, "listen:[::1]:23", 2},
        {"tcp:localhost:2323,telnet", true, "tcp:localhost:2323,telnet", 0},
        // Other options are the link's to judge.
        {"stdio,carrier", true, "stdio,carrier", 0},
        {"stdio,irq=1", false, "", 0},
        {"stdio,irq=0", false, "", 0},
        {"stdio,irq=16", false, "", 0},
        {"stdio,irq=-5", false, "", 0},
        {"stdio,irq=", false, "", 0},
        {"stdio,irq=5x", false, "", 0},
        {"stdio,irq=005", false, "", 0},
        {"stdio,irq=5,irq=5", false, "", 0},
        {",irq=5", false, "", 0},
        {"none,irq=5", false, "", 0},
        {"none", true, "none", 0},
    };
    for (const WiringCase& c : cases) {
        SCOPED_TRACE(c.setting);
        ComWiring wiring;
        std::string error;
        ASSERT_EQ(ReadComWiring(c.setting, wiring, error), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(error.find(c.setting), std::string::npos) << error;
            EXPECT_NE(error.find("irq="), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(wiring.linkSetting, c.linkSetting);
        EXPECT_EQ(wiring.irq, c.irq);
    }
}

} // namespace
