// Feeds arbitrary received bytes and line-state flips through the 16550
// model and the serial interrupt handler, with the main flow reading,
// sending and waiting in between, and checks that the ring indices never
// leave the ring and that the ring gives back bytes in the order they came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string>

#include "base/door_info.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/virtual_pc/pc/link.h"
#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/posix/life/test_hooks.h"
#include "platform/uart_registers.h"
#include "serial/serial_port.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr uint8_t Xon = 0x11;
constexpr uint8_t Xoff = 0x13;

struct Line {
    std::deque<uint8_t> toDoor;
    bool carrier = true;
    bool clearToSend = true;
};

class FuzzLink : public Link {
public:
    explicit FuzzLink(Line& line) : line_(line) {}
    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        std::size_t count = 0;
        while (count < max && !line_.toDoor.empty()) {
            buffer[count++] = line_.toDoor.front();
            line_.toDoor.pop_front();
        }
        return count;
    }
    void Send(uint8_t) override {}
    bool CarrierDetect() override { return line_.carrier; }
    bool ClearToSend() override { return line_.clearToSend; }

private:
    Line& line_;
};

struct Ended {};

enum class Step : uint8_t { Bytes, Carrier, ClearToSend, Time, Read, Send, Wait, Fifo, Count };

// Lets every byte still on its way reach the ring: the line's queue and
// what the card has on the line into the UART, the UART's FIFO through the
// handler. A send tested against XoffHeld before that would find an XOFF
// arriving during its wait, which the driver rightly waits out without a
// limit. Bytes that cannot arrive (the receiver in loop-back) cannot arrive
// during the send either.
void DeliverQueuedBytes(const Line& line)
{
    const UartModel* uart = MachineUart(1);
    constexpr int MaxSettleSteps = 256;
    for (int step = 0; step < MaxSettleSteps; ++step) {
        if (line.toDoor.empty() && MachineBytesOnTheLine(1) == 0 && uart->ReceiveLevel() == 0)
            return;
        HostAdvanceFakeClock(uart->CharacterNanoseconds() * Uart::FifoDepth);
        MachineDeliverInterrupts();
    }
}

void CheckRing()
{
    Check(RxHead < RxRingSize);
    Check(RxTail < RxRingSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    HostUseFakeClock(true);
    HostSetExitTrap([](int) { throw Ended{}; });
    MachineReset();
    Line line;
    MachineAttachLink(1, std::make_unique<FuzzLink>(line));
    PortOpen = false;
    RxHead = 0;
    RxTail = 0;
    XoffHeld = false;
    XonXoff = input.ConsumeBool();
    DoorInfo = DoorInfoRecord{};
    OpenPort(1);
    SetLineParams(input.ConsumeIntegralInRange<int32_t>(300, 115200), 8, 0, 1);

    // Every byte the line delivered that the ring may hold, in order.
    std::string sent;
    std::size_t matched = 0;
    try {
        while (input.remaining_bytes() > 0) {
            const auto step = static_cast<Step>(input.ConsumeIntegralInRange<uint8_t>(0, uint8_t(Step::Count) - 1));
            switch (step) {
            case Step::Bytes: {
                const std::string bytes = input.ConsumeRandomLengthString(64);
                for (char byte : bytes) {
                    line.toDoor.push_back(static_cast<uint8_t>(byte));
                    const auto value = static_cast<uint8_t>(byte);
                    if (!XonXoff || (value != Xon && value != Xoff))
                        sent.push_back(byte);
                }
                break;
            }
            case Step::Carrier:
                line.carrier = !line.carrier;
                break;
            case Step::ClearToSend:
                line.clearToSend = !line.clearToSend;
                break;
            case Step::Time:
                HostAdvanceFakeClock(input.ConsumeIntegralInRange<uint64_t>(1, 20'000'000));
                MachineDeliverInterrupts();
                break;
            case Step::Read: {
                const uint16_t count = input.ConsumeIntegralInRange<uint16_t>(0, 1100);
                for (uint16_t i = 0; i < count && CharReady(); ++i) {
                    const char byte = static_cast<char>(ReadChar());
                    // Bytes dropped from a full ring are skipped; order holds.
                    while (matched < sent.size() && sent[matched] != byte)
                        ++matched;
                    Check(matched < sent.size());
                    ++matched;
                }
                break;
            }
            case Step::Send:
                // The XOFF wait has no limit while the carrier holds.
                DeliverQueuedBytes(line);
                if (!XoffHeld || !line.carrier)
                    SendChar(input.ConsumeIntegral<uint8_t>());
                break;
            case Step::Wait:
                WaitChar(input.ConsumeIntegralInRange<int16_t>(0, 1));
                break;
            case Step::Fifo:
                SetFifo(input.ConsumeIntegralInRange<int16_t>(0, 15));
                break;
            case Step::Count:
                break;
            }
            CheckRing();
        }
    } catch (const Ended&) {
        CheckRing();
    }
    ClosePort();
    PortOpen = false;
    HostSetExitTrap(nullptr);
    return 0;
}
