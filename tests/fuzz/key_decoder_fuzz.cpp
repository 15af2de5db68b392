// Feeds the host keyboard's key decoder what a terminal might send: first
// arbitrary bytes in arbitrary reads, with quiet gaps between some of them;
// then UTF-8 text split anywhere. Checked: an extended key always comes
// whole (0 and its scan code), a quiet gap leaves no sequence half read,
// and text gives exactly the code page 437 characters it has, never a
// piece of one.
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

#include "platform/virtual_pc/sysop/cp437.h"
#include "platform/virtual_pc/sysop/key_decoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr uint8_t ExtendedKeyPrefix = 0;
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t FirstSurrogate = 0xD800;
constexpr char32_t LastSurrogate = 0xDFFF;
constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t Delete = 0x7F;

void CheckCodes(const uint8_t* codes, std::size_t count, std::vector<uint8_t>& out)
{
    Check(count <= KeyDecoder::MaxCodes);
    if (count > 0 && codes[0] == ExtendedKeyPrefix)
        Check(count == 2);
    out.insert(out.end(), codes, codes + count);
}

void Utf8(char32_t point, std::vector<uint8_t>& bytes)
{
    if (point < 0x80) {
        bytes.push_back(static_cast<uint8_t>(point));
    } else if (point < 0x800) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | point >> 6));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        bytes.push_back(static_cast<uint8_t>(0xE0 | point >> 12));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point & 0x3F)));
    } else {
        bytes.push_back(static_cast<uint8_t>(0xF0 | point >> 18));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point >> 12 & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point >> 6 & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point & 0x3F)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    KeyDecoder decoder;
    uint8_t codes[KeyDecoder::MaxCodes];
    std::vector<uint8_t> out;

    // Arbitrary bytes; a quiet gap after some reads.
    const std::size_t reads = provider.ConsumeIntegralInRange<std::size_t>(0, 16);
    for (std::size_t read = 0; read < reads; ++read) {
        const std::vector<uint8_t> bytes =
            provider.ConsumeBytes<uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(0, 32));
        for (uint8_t byte : bytes)
            CheckCodes(codes, decoder.Feed(byte, codes), out);
        if (provider.ConsumeBool()) {
            CheckCodes(codes, decoder.End(codes), out);
            Check(!decoder.Pending());
        }
    }
    CheckCodes(codes, decoder.End(codes), out);
    Check(!decoder.Pending());

    // Text: printable characters as UTF-8, split anywhere, no quiet gap.
    std::vector<uint8_t> text;
    std::vector<uint8_t> expected;
    while (provider.remaining_bytes() >= sizeof(uint32_t)) {
        const char32_t point = provider.ConsumeIntegralInRange<char32_t>(FirstPrintable, LastCodePoint);
        if (point == Delete || (point >= FirstSurrogate && point <= LastSurrogate))
            continue;
        Utf8(point, text);
        const int code = Cp437FromUnicode(point);
        if (code >= 0)
            expected.push_back(static_cast<uint8_t>(code));
    }
    out.clear();
    for (uint8_t byte : text)
        CheckCodes(codes, decoder.Feed(byte, codes), out);
    Check(!decoder.Pending());
    Check(out == expected);
    return 0;
}
