// Feeds arbitrary received bytes, split into arbitrary reads, through the
// telnet layer of a link, and checks what a caller relies on: bytes without
// IAC pass unchanged, the door never gives back more data than came in,
// and everything the door sends in answer is a whole negotiation command,
// at most one for each command received, and nothing before the door
// opens its port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <vector>

#include "platform/virtual_pc/pc/link.h"
#include "platform/virtual_pc/links/open_link.h"
#include "platform/virtual_pc/links/telnet_protocol.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::size_t OpeningBytes = 15;
constexpr std::size_t CommandBytes = 3;

// The line under the telnet layer: hands out the fuzzer's reads one by one
// and keeps what the layer sends.
class ReadsLink : public Link {
public:
    std::vector<std::vector<uint8_t>> reads;
    std::size_t nextRead = 0;
    std::vector<uint8_t> sent;

    std::size_t Receive(uint8_t* buffer, std::size_t max) override
    {
        if (nextRead >= reads.size())
            return 0;
        std::vector<uint8_t>& read = reads[nextRead];
        const std::size_t count = read.size() < max ? read.size() : max;
        for (std::size_t i = 0; i < count; ++i)
            buffer[i] = read[i];
        read.erase(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(count));
        if (read.empty())
            ++nextRead;
        return count;
    }
    void Send(uint8_t byte) override { sent.push_back(byte); }
    bool CarrierDetect() override { return true; }
    bool ClearToSend() override { return true; }
};

bool IsVerb(uint8_t byte)
{
    return byte == Telnet::Will || byte == Telnet::Wont || byte == Telnet::Do || byte == Telnet::Dont;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    auto owned = std::make_unique<ReadsLink>();
    ReadsLink& line = *owned;
    std::vector<uint8_t> input;
    while (provider.remaining_bytes() > 0) {
        const std::size_t length = provider.ConsumeIntegralInRange<std::size_t>(0, 64);
        std::vector<uint8_t> read = provider.ConsumeBytes<uint8_t>(length);
        input.insert(input.end(), read.begin(), read.end());
        if (!read.empty())
            line.reads.push_back(read);
    }
    std::unique_ptr<Link> telnet = WrapInTelnet(std::move(owned));

    std::vector<uint8_t> received;
    uint8_t buffer[32];
    // The door opens its port after the first read: what the caller asked
    // before then is answered only behind the opening.
    bool opened = false;
    for (;;) {
        const std::size_t got = telnet->Receive(buffer, sizeof buffer);
        if (!opened) {
            Check(line.sent.empty());
            telnet->SetModemControl(true, true);
            opened = true;
        }
        if (got == 0 && line.nextRead >= line.reads.size())
            break;
        Check(got <= sizeof buffer);
        received.insert(received.end(), buffer, buffer + got);
    }

    Check(received.size() <= input.size());
    bool anyIac = false;
    for (uint8_t byte : input)
        anyIac = anyIac || byte == Telnet::Iac;
    if (!anyIac)
        Check(received == input);

    Check(line.sent.size() >= OpeningBytes);
    std::size_t commandsSent = 0;
    for (std::size_t i = OpeningBytes; i < line.sent.size(); i += CommandBytes) {
        Check(i + CommandBytes <= line.sent.size());
        Check(line.sent[i] == Telnet::Iac && IsVerb(line.sent[i + 1]));
        ++commandsSent;
    }
    std::size_t commandsPossible = 0;
    for (uint8_t byte : input)
        commandsPossible += IsVerb(byte) ? 1 : 0;
    Check(commandsSent <= commandsPossible);
    return 0;
}
