// The telnet option of a socket link: commands out of the stream, the
// door's negotiation, IAC doubled.
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/links/telnet_negotiation.h"
#include "platform/virtual_pc/links/telnet_protocol.h"
#include "tests/support/link_peer.h"
#include "tests/support/scripted_caller.h"

namespace {

constexpr uint8_t Iac = Telnet::Iac, Will = Telnet::Will, Wont = Telnet::Wont, Do = Telnet::Do,
                  Dont = Telnet::Dont, Sb = Telnet::Sb, Se = Telnet::Se;
constexpr uint8_t Nop = 241, Ga = 249, TerminalType = 24, WindowSize = 31;

struct TelnetCase {
    const char* name;
    Bytes fromCaller;
    Bytes data;    // what the door receives
    Bytes replies; // what the caller gets back
};

const std::vector<TelnetCase> TelnetCases = {
    {"plain bytes pass", B("RIPSCRIP015410"), B("RIPSCRIP015410"), {}},
    {"doubled IAC is one 0xFF", {'a', Iac, Iac, 'b'}, {'a', 0xFF, 'b'}, {}},
    {"refused option", {'R', Iac, Will, TerminalType, 'I'}, B("RI"), {Iac, Dont, TerminalType}},
    {"acknowledgements get no reply", {Iac, Do, 0, Iac, Will, 0, Iac, Do, 1, 'x'}, B("x"), {}},
    {"refusals of our offers get no reply", {Iac, Dont, 1, Iac, Wont, 3, 'x'}, B("x"), {}},
    {"option 255", {Iac, Do, 0xFF, 'x'}, B("x"), {Iac, Wont, 0xFF}},
    {"other commands dropped", {'a', Iac, Nop, 'b', Iac, Ga, 'c'}, B("abc"), {}},
    {"subnegotiation dropped", {'a', Iac, Sb, WindowSize, 0, 80, 0, 24, Iac, Se, 'b'}, B("ab"), {}},
    {"IAC IAC inside subnegotiation", {Iac, Sb, TerminalType, Iac, Iac, Se, 'q', Iac, Se, 'z'}, B("z"), {}},
    {"stray SE dropped", {'a', Iac, Se, 'b'}, B("ab"), {}},
    {"command after subnegotiation", {Iac, Sb, 1, 2, Iac, Se, Iac, Do, WindowSize, 'k'}, B("k"), {Iac, Wont, WindowSize}},
};

TEST(TelnetLink, TakesCommandsOutOfTheStreamWhereverTheReadsSplitIt)
{
    for (const TelnetCase& c : TelnetCases) {
        for (std::size_t split = 0; split <= c.fromCaller.size(); ++split) {
            SocketPair pair;
            auto link = Open("fd:" + std::to_string(pair.door) + ",telnet");
            ASSERT_NE(link, nullptr);
            link->SetModemControl(true, true);
            EXPECT_EQ(DrainPeer(pair.caller).size(), 15u);
            WriteToPeer(pair.caller, Bytes(c.fromCaller.begin(), c.fromCaller.begin() + split));
            Bytes data = DrainLink(*link);
            std::size_t kept = link->TakeUndeliveredCount();
            WriteToPeer(pair.caller, Bytes(c.fromCaller.begin() + split, c.fromCaller.end()));
            const Bytes rest = DrainLink(*link);
            kept += link->TakeUndeliveredCount();
            data.insert(data.end(), rest.begin(), rest.end());
            EXPECT_EQ(data, c.data) << c.name << ", split at " << split;
            // Every byte the link took off the line is either data or its own.
            EXPECT_EQ(kept, c.fromCaller.size() - c.data.size()) << c.name << ", split at " << split;
            EXPECT_EQ(DrainPeer(pair.caller), c.replies) << c.name << ", split at " << split;
            EXPECT_TRUE(link->CarrierDetect()) << c.name;
        }
    }
}

TEST(TelnetNegotiation, OffersBinarySuppressGoAheadAndEchoAtConnect)
{
    TelnetNegotiation negotiation;
    EXPECT_EQ(negotiation.Opening(), (Bytes{Iac, Will, 0, Iac, Do, 0, Iac, Will, 3, Iac, Do, 3, Iac, Will, 1}));
}

TEST(TelnetNegotiation, AnswersEachRequestOnceAndRefusesOtherOptions)
{
    struct Step {
        uint8_t verb;
        uint8_t option;
        Bytes reply;
    };
    const std::vector<Step> steps = {
        {Do, 0, {}},                           // acknowledges our WILL BINARY
        {Will, 0, {}},                         // acknowledges our DO BINARY
        {Do, TerminalType, {Iac, Wont, TerminalType}},
        {Will, TerminalType, {Iac, Dont, TerminalType}},
        {Will, 1, {Iac, Dont, 1}},             // the caller must not echo
        {Dont, 1, {}},                         // refuses our WILL ECHO
        {Do, 1, {Iac, Will, 1}},               // then asks for it after all
        {Do, 1, {}},                           // already on
        {Dont, 1, {Iac, Wont, 1}},             // on to off is confirmed
        {Wont, 3, {}},                         // refuses our DO SGA
        {Will, 3, {Iac, Do, 3}},
        {Wont, 3, {Iac, Dont, 3}},
        {Dont, TerminalType, {}},              // already off
        {Wont, WindowSize, {}},
    };
    TelnetNegotiation negotiation;
    negotiation.Opening();
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(negotiation.Answer(steps[i].verb, steps[i].option), steps[i].reply) << "step " << i;
    EXPECT_TRUE(negotiation.DoorWill(0));
    EXPECT_FALSE(negotiation.DoorWill(1));
    EXPECT_TRUE(negotiation.CallerWill(0));
    EXPECT_FALSE(negotiation.CallerWill(3));
}

TEST(TelnetNegotiation, AnswersAFloodOfRequestsWithAFewRepliesPerOption)
{
    TelnetNegotiation negotiation;
    negotiation.Opening();
    std::size_t replyBytes = 0;
    for (int round = 0; round < 50; ++round)
        for (int option = 0; option < 256; ++option)
            for (uint8_t verb : {Do, Dont, Will, Wont})
                replyBytes += negotiation.Answer(verb, static_cast<uint8_t>(option)).size();
    // Two answers for each option of each side, three bytes each.
    EXPECT_LE(replyBytes, 256u * 2 * TelnetNegotiation::AnswersPerOption * 3);
    EXPECT_GT(replyBytes, 0u);
    // A turn-off is still obeyed once the answers are used up.
    EXPECT_EQ(negotiation.Answer(Do, 1), Bytes{});
    EXPECT_FALSE(negotiation.DoorWill(1));
}

TEST(TelnetLink, EndsEachReadDuringEndlessNegotiationAndSendsOnlyAFewReplies)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door) + ",telnet");
    ASSERT_NE(link, nullptr);
    fcntl(pair.caller, F_SETFL, fcntl(pair.caller, F_GETFL) | O_NONBLOCK);
    const std::string requests = TelnetNegotiationFlood();
    const Bytes flood(requests.begin(), requests.end());
    // The caller sends requests without pause and never reads a reply.
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        std::size_t at = 0;
        while (!stop.load()) {
            const ssize_t put = write(pair.caller, flood.data() + at, flood.size() - at);
            if (put > 0)
                at = (at + static_cast<std::size_t>(put)) % flood.size();
            else
                std::this_thread::yield();
        }
    });
    std::size_t data = 0;
    for (int call = 0; call < 2000; ++call) {
        uint8_t buffer[16];
        data += link->Receive(buffer, sizeof buffer); // returns although commands keep coming
    }
    stop.store(true);
    caller.join();
    EXPECT_EQ(data, 0u);
    EXPECT_TRUE(link->CarrierDetect());
    // The opening, then at most two answers for each option of each side.
    EXPECT_LE(DrainPeer(pair.caller).size(), 15u + 256u * 2 * TelnetNegotiation::AnswersPerOption * 3);
}

TEST(TelnetLink, NegotiatesWhenTheDoorRaisesDtrDoublesIacAndAnswers)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door) + ",telnet");
    ASSERT_NE(link, nullptr);
    // Until the door opens its port the caller hears nothing, not even the
    // answer to a request it made.
    WriteToPeer(pair.caller, {'x', Iac, Do, WindowSize});
    EXPECT_EQ(Text(DrainLink(*link)), "x");
    link->SetModemControl(false, true);
    EXPECT_TRUE(DrainPeer(pair.caller).empty());

    link->SetModemControl(true, true);
    EXPECT_EQ(ReadFromPeer(pair.caller, 18),
              (Bytes{Iac, Will, 0, Iac, Do, 0, Iac, Will, 3, Iac, Do, 3, Iac, Will, 1, Iac, Wont, WindowSize}));
    link->SetModemControl(false, false);
    link->SetModemControl(true, true);
    EXPECT_TRUE(DrainPeer(pair.caller).empty()) << "the opening goes out once";

    SendToLink(*link, {'a', 0xFF, 'b'});
    EXPECT_EQ(ReadFromPeer(pair.caller, 4), (Bytes{'a', 0xFF, 0xFF, 'b'}));

    WriteToPeer(pair.caller, {'R', Iac, Do, TerminalType, 'I'});
    EXPECT_EQ(Text(ReceiveFromLink(*link, 2)), "RI");
    EXPECT_EQ(ReadFromPeer(pair.caller, 3), (Bytes{Iac, Wont, TerminalType}));
}

} // namespace
