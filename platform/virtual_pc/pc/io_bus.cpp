/*
 * Routes each port access to the device whose claimed range holds the port, handing it the offset
 * within that range.
 */
#include "platform/virtual_pc/pc/io_bus.h"

#include <algorithm>

void IoBus::Map(uint16_t first, uint16_t count, Reader reader, Writer writer)
{
    // Only a claim with the same first port is replaced. A range that merely overlaps stays, and
    // Find gives a shared port to whichever was added first.
    Unmap(first);
    ranges_.push_back(Range{first, count, std::move(reader), std::move(writer)});
}

void IoBus::Unmap(uint16_t first)
{
    std::erase_if(ranges_, [first](const Range& range) { return range.first == first; });
}

void IoBus::Clear() { ranges_.clear(); }

const IoBus::Range* IoBus::Find(uint16_t port) const
{
    for (const Range& range : ranges_)
        if (port >= range.first && port - range.first < range.count)
            return &range;
    return nullptr;
}

uint8_t IoBus::Read(uint16_t port) const
{
    const Range* range = Find(port);
    if (range == nullptr)
        return FloatingBus;
    return range->reader(static_cast<uint16_t>(port - range->first));
}

void IoBus::Write(uint16_t port, uint8_t value) const
{
    const Range* range = Find(port);
    if (range == nullptr)
        return;
    range->writer(static_cast<uint16_t>(port - range->first), value);
}
