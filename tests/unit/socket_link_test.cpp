// Socket links: an inherited socket, a dialled caller, a listening door.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/links/fd_link.h"
#include "platform/virtual_pc/links/open_link.h"
#include "tests/support/link_peer.h"
#include "platform/uart_registers.h"
#include "tests/support/loopback.h"

namespace {

TEST(SocketLink, CarriesBytesBothWaysOnAnInheritedSocket)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->CarrierDetect());
    EXPECT_TRUE(link->ClearToSend());
    ExpectBytesBothWays(*link, pair.caller);
}

TEST(SocketLink, DropsCarrierWhenTheCallerHangsUpAfterDeliveringWhatCameBefore)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    WriteToPeer(pair.caller, B("bye"));
    pair.HangUpCaller();
    // The caller has already hung up, but the carrier stays on while his three bytes are unread;
    // otherwise the door would end before seeing them.
    EXPECT_TRUE(link->CarrierDetect());
    EXPECT_EQ(Text(ReceiveFromLink(*link, 3)), "bye");
    uint8_t byte;
    EXPECT_EQ(link->Receive(&byte, 1), 0u);
    EXPECT_FALSE(link->CarrierDetect());
    // With the carrier gone there is no descriptor left to wait on, and -1 says so.
    EXPECT_EQ(link->WaitDescriptor(), -1);
    // Bytes for a caller who is gone are dropped, never waited for.
    EXPECT_TRUE(link->ClearToSend());
    link->Send('x');
}

// A second of the line's rate waits in the link, the oldest bytes first;
// what came beyond it is dropped and counted, and the rest of a hung-up
// caller's second still arrives before the carrier drops.
TEST(SocketLink, KeepsASecondOfTheLineRateOfWhatTheCallerSentAndDropsTheRest)
{
    // All word length bits set means 8 data bits, with no parity and one stop bit.
    constexpr uint8_t EightNoneOne = Uart::LcrWordLengthMask;
    constexpr uint8_t SevenEvenTwo = 0x02 | Uart::LcrParityEnable | Uart::LcrEvenParity | Uart::LcrTwoStopBits;
    struct Case {
        uint32_t bitsPerSecond;
        uint8_t lineControl;
        std::size_t kept;
    };
    // The kept count is the rate divided by the bits in a frame, start bit included. 8N1 has 10
    // bits, so 9600 bps keeps 960 bytes. Seven data bits, even parity and two stops make 1 + 7 + 1
    // + 2 = 11, so 1100 bps keeps 100.
    const Case cases[] = {{9600, EightNoneOne, 960}, {2400, EightNoneOne, 240}, {1100, SevenEvenTwo, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerSecond);
        SocketPair pair;
        auto link = Open("fd:" + std::to_string(pair.door));
        ASSERT_NE(link, nullptr);
        link->SetLineSettings(c.bitsPerSecond, c.lineControl);
        Bytes flood(5000);
        for (std::size_t i = 0; i < flood.size(); ++i)
            flood[i] = static_cast<uint8_t>('a' + i % 26);
        WriteToPeer(pair.caller, flood);
        pair.HangUpCaller();
        uint8_t first = 0;
        // Asking for one byte makes the link take in the whole flood, so the drop count is final
        // right after it: 5000 - 960 = 4040 at 9600 bps.
        ASSERT_EQ(link->Receive(&first, 1), 1u);
        EXPECT_EQ(link->ReceivedBytesDropped(), flood.size() - c.kept);
        EXPECT_TRUE(link->CarrierDetect());
        const Bytes rest = DrainLink(*link);
        EXPECT_EQ(first, flood[0]);
        // One byte was already taken above, so the rest runs from index 1 up to the kept count.
        // The lettered pattern would show if newer bytes had pushed out older ones.
        EXPECT_EQ(rest, Bytes(flood.begin() + 1, flood.begin() + static_cast<long>(c.kept)));
        EXPECT_FALSE(link->CarrierDetect());
    }
}

// The test never calls Receive, so the link has to learn of the loss from sending and not from
// reading an end of stream.
TEST(SocketLink, DropsCarrierWhenAWriteFindsTheCallerGone)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    shutdown(pair.caller, SHUT_RDWR);
    link->Send('x');
    EXPECT_FALSE(link->CarrierDetect());
}

TEST(SocketLink, ConnectsToACallerWithTcp)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    // The kernel completes the connection from the listener's backlog, so Open can return before
    // accept is called on this same thread.
    auto link = Open("tcp:127.0.0.1:" + std::to_string(port));
    ASSERT_NE(link, nullptr);
    const int caller = accept(listener, nullptr, nullptr);
    close(listener);
    ExpectBytesBothWays(*link, caller);
    close(caller);
    // The closed connection first yields an empty read, and after that the carrier is reported as
    // gone.
    EXPECT_EQ(ReceiveFromLink(*link, 1).size(), 0u);
    EXPECT_FALSE(link->CarrierDetect());
}

// A listening link that waited for its caller and has him; null when he never came.
std::unique_ptr<Link> ListenForOneCaller(const std::string& setting)
{
    std::unique_ptr<Link> link = Open(setting);
    // WaitForCaller counts in seconds, while the tests' patience is in milliseconds.
    if (link != nullptr && !link->WaitForCaller(PatienceMilliseconds / 1000))
        link.reset();
    return link;
}

TEST(SocketLink, ListeningTakesOneCallerAndClosesTheListeningSocket)
{
    const uint16_t port = FreeLoopbackPort();
    // Waiting for a caller blocks, so it runs on its own thread while this one dials. If the test
    // stops early, the future's destructor still waits for that thread, which ends when
    // WaitForCaller gives up.
    auto opening = std::async(std::launch::async, [port] { return ListenForOneCaller("listen:127.0.0.1:" + std::to_string(port)); });
    const int caller = ConnectWhenListening(port);
    ASSERT_GE(caller, 0);
    auto link = opening.get();
    ASSERT_NE(link, nullptr);
    ExpectBytesBothWays(*link, caller);
    // One line serves one caller: a second connection must be refused, which needs the listening
    // socket closed and not merely ignored.
    EXPECT_EQ(ConnectToLoopback(port), -1);
    close(caller);
}

// Before its caller comes the line has no carrier and takes bytes only to
// drop them; a wait that nobody ends gives up after the line's own time-out
// (else the call's time), and the socket listens no more.
TEST(SocketLink, AListeningLineWithoutACallerHasNoCarrierAndStopsListeningAfterItsWait)
{
    struct Case {
        std::string options;
        uint32_t callSeconds;
        double fewestSeconds, mostSeconds;
    };
    // The line's own timeout of 1 second wins over a call of 600. Without it the call's 1 second
    // applies, and 0 means giving up at once. The lower bounds leave a tenth of a second for clock
    // differences, the upper ones room for a busy host.
    const Case cases[] = {{",timeout=1", 600, 0.9, 3.0}, {"", 1, 0.9, 3.0}, {"", 0, 0.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options + " for a call of " + std::to_string(c.callSeconds) + " s");
        const uint16_t port = FreeLoopbackPort();
        auto link = Open("listen:127.0.0.1:" + std::to_string(port) + c.options);
        ASSERT_NE(link, nullptr);
        EXPECT_FALSE(link->CarrierDetect());
        EXPECT_TRUE(link->ClearToSend());
        link->Send('x');
        uint8_t byte = 0;
        EXPECT_EQ(link->Receive(&byte, 1), 0u);
        EXPECT_EQ(link->WaitDescriptor(), -1);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(link->WaitForCaller(c.callSeconds));
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(waited, c.fewestSeconds);
        EXPECT_LE(waited, c.mostSeconds);
        EXPECT_FALSE(link->CarrierDetect());
        EXPECT_EQ(ConnectToLoopback(port), -1);
        // A second wait on a line that has stopped listening fails as well; it does not open the
        // socket again.
        EXPECT_FALSE(link->WaitForCaller(c.callSeconds));
    }
}

TEST(SocketLink, ListensOnAllAddressesWithoutAHost)
{
    const uint16_t port = FreeLoopbackPort();
    auto opening = std::async(std::launch::async, [port] { return ListenForOneCaller("listen:" + std::to_string(port)); });
    // A socket that listens on loopback only would not answer here.
    int caller = ConnectWhenListening(port, "127.0.0.2");
    // The link's thread is still waiting for somebody. The failure is recorded, and a caller on
    // the usual address lets that thread finish instead of running out its time.
    if (caller < 0) {
        ADD_FAILURE() << "the door did not answer on 127.0.0.2";
        caller = ConnectWhenListening(port); // the link takes this caller and the test ends
    }
    ASSERT_GE(caller, 0);
    auto link = opening.get();
    ASSERT_NE(link, nullptr);
    ExpectBytesBothWays(*link, caller);
    close(caller);
}

// Once the socket is full, bytes pile up in the link until ClearToSend turns false; that is a
// pause and not a lost caller, so the carrier stays. After the peer starts reading, the backlog
// must go out complete and in order.
TEST(SocketLink, IsNotClearToSendWhileMoreThanTheLimitWaitsAndCatchesUpInOrder)
{
    SocketPair pair;
    const int small = 4096;
    // Small socket buffers on both sides fill quickly, so the backlog builds up in the link and
    // not in the kernel.
    setsockopt(pair.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(pair.caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    Bytes sent;
    // The second condition ends the loop if the link never reports itself full.
    while (link->ClearToSend() && sent.size() < 4 * FdLink::OutgoingLimit) {
        // Steps of 7 run through all 256 byte values before repeating, so a lost or swapped byte
        // shows in the comparison.
        const uint8_t byte = static_cast<uint8_t>(sent.size() * 7);
        link->Send(byte);
        sent.push_back(byte);
    }
    EXPECT_FALSE(link->ClearToSend());
    EXPECT_TRUE(link->CarrierDetect());
    auto reading = std::async(std::launch::async, [&pair, &sent] { return ReadFromPeer(pair.caller, sent.size()); });
    // The link sends what waits whenever it is asked about the line.
    for (int rounds = 0; !link->ClearToSend() && rounds < PatienceMilliseconds; ++rounds)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(link->ClearToSend());
    // ClearToSend may turn true while bytes still wait below the limit; Close has to send those
    // too, or the reader would come up short.
    link->Close();
    EXPECT_EQ(reading.get(), sent);
}

TEST(SocketLink, CloseSendsWhatIsStillBuffered)
{
    SocketPair pair;
    const int small = 4096;
    setsockopt(pair.door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    const Bytes sent(100000, 'Z');
    SendToLink(*link, sent);
    // The reader starts before Close, because 100000 bytes do not fit the small socket buffer and
    // Close can finish sending them just as fast as somebody reads.
    auto reading = std::async(std::launch::async, [&pair, &sent] { return ReadFromPeer(pair.caller, sent.size()); });
    link->Close();
    EXPECT_EQ(reading.get(), sent);
}

TEST(SocketLink, SendsInBatchesWhenFlushedOrWhenABatchIsFull)
{
    SocketPair pair;
    auto link = Open("fd:" + std::to_string(pair.door));
    ASSERT_NE(link, nullptr);
    for (int i = 0; i < 10; ++i)
        link->Send('a');
    // Ten bytes are fewer than a batch, so they stay in the link. The write descriptor is offered
    // while something waits and becomes -1 once Flush has sent it.
    EXPECT_TRUE(DrainPeer(pair.caller).empty());
    EXPECT_EQ(link->WriteWaitDescriptor(), pair.door);
    link->Flush();
    EXPECT_EQ(DrainPeer(pair.caller), Bytes(10, 'a'));
    EXPECT_EQ(link->WriteWaitDescriptor(), -1);
    // A full batch goes out with the Send that completes it, without a Flush.
    for (std::size_t i = 0; i < FdLink::SendBatch; ++i)
        link->Send('b');
    EXPECT_EQ(DrainPeer(pair.caller), Bytes(FdLink::SendBatch, 'b'));
}

} // namespace
