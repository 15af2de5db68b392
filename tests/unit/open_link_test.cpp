// Link settings as a sysop writes them, and the hang-up signal that every
// link obeys.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/links/open_link.h"
#include "platform/posix/life/test_hooks.h"
#include "tests/support/link_peer.h"
#include "tests/support/loopback.h"

namespace {

TEST(OpenLink, RefusesBadSettingsWithAReason)
{
    struct Case {
        const char* setting;
        const char* reason;
    };
    const Case cases[] = {
        {"", "expected one of stdio, tcp:HOST:PORT"},
        {"serial", "expected one of"},
        {"tcp:", "expected tcp:HOST:PORT"},
        {"tcp:localhost", "expected tcp:HOST:PORT"},
        {"tcp::23", "expected tcp:HOST:PORT"},
        {"tcp:localhost:0", "port must be a number from 1 to 65535"},
        {"tcp:localhost:70000", "port must be a number from 1 to 65535"},
        {"tcp:localhost:telnet", "port must be a number from 1 to 65535"},
        {"listen:", "port must be a number"},
        {"listen:host:", "port must be a number"},
        {"fd:", "expected fd:N"},
        {"fd:-1", "expected fd:N"},
        {"fd:999999", "descriptor 999999 is not open"},
        {"tty:", "expected tty:DEVICE"},
        {"tty:/nonexistent/ttyS9", "cannot open /nonexistent/ttyS9"},
        {"tty:/dev/null", "/dev/null is not a serial device"},
        {"pty,telnet", ",telnet goes only after a socket link"},
        {"tty:/dev/ttyS0,telnet", ",telnet goes only after a socket link"},
        {"tcp:localhost:23,rlogin", "the options after a comma are telnet and timeout=S"},
        {"tcp:localhost:23,telnet,telnet", "telnet is given twice"},
        {"tcp:localhost:23,timeout=0", "timeout= takes a number of seconds from 1 to 86400"},
        {"tcp:localhost:23,timeout=86401", "timeout= takes a number of seconds from 1 to 86400"},
        {"tcp:localhost:23,timeout=", "timeout= takes a number of seconds"},
        {"tcp:localhost:23,timeout=2s", "timeout= takes a number of seconds"},
        {"tcp:localhost:23,timeout=2,timeout=3", "timeout= is given twice"},
        {"stdio,timeout=5", ",timeout= goes only after a link that waits"},
        {"fd:0,timeout=5", ",timeout= goes only after a link that waits"},
        {"listen:2323,timeout=0", "timeout= takes a number of seconds from 1 to 86400"},
        {"pty,timeout=86401", "timeout= takes a number of seconds from 1 to 86400"},
        {"tcp:[::1:23", "expected tcp:HOST:PORT"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(OpenLink(c.setting, error), nullptr) << c.setting;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.setting << " gave: " << error;
        EXPECT_NE(error.find(std::string("\"") + c.setting + "\""), std::string::npos) << error;
    }
}

TEST(OpenLink, ReportsACallerThatIsNotThere)
{
    const uint16_t port = FreeLoopbackPort();
    std::string error;
    EXPECT_EQ(OpenLink("tcp:127.0.0.1:" + std::to_string(port), error), nullptr);
    EXPECT_NE(error.find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
}

TEST(LineSignals, HangUpSignalDropsTheCarrierOfEveryLink)
{
    SocketPair first, second;
    auto one = Open("fd:" + std::to_string(first.door));
    auto two = Open("fd:" + std::to_string(second.door) + ",telnet");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    raise(SIGHUP);
    EXPECT_FALSE(one->CarrierDetect());
    EXPECT_FALSE(two->CarrierDetect());
    ClearHangUpSignal();
    EXPECT_TRUE(one->CarrierDetect());
}

} // namespace
