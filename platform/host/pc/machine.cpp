// The virtual PC: the I/O bus with the UARTs and interrupt controllers on
// it, the vector table, the interrupt flag, and interrupt delivery at the
// core's platform calls.
#include "platform/host/pc/machine.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "platform/hardware.h"
#include "platform/host/links/line_signals.h"
#include "platform/host/links/link.h"
#include "platform/host/pc/com_wiring.h"
#include "platform/host/pc/host_clock.h"
#include "platform/host/pc/io_bus.h"
#include "platform/host/pc/pic_model.h"
#include "platform/host/pc/serial_card.h"
#include "platform/host/pc/uart_model.h"
#include "platform/pic_registers.h"
#include "platform/process.h"
#include "platform/uart_registers.h"

namespace {

constexpr int ComCount = Uart::ComPortCount;

constexpr int VectorCount = 256;
// The BIOS's handlers sit in its segment; each vector gets a distinct one.
constexpr FarPointer BiosSegment = 0xF000;
constexpr FarPointer BiosHandlerOffsets = 0xE000;
// The serial entry: the program's segment and the stub's offset.
constexpr FarPointer SerialEntryPointer = FarPointer{0x1000} << 16 | 0x0100;

// On an AT the bus's IRQ 2 pin reaches the slave's input 1 (IRQ 9): the
// master's input 2 carries the cascade.
constexpr uint8_t BusIrq2Line = Pic::IrqsPerController + 1;

struct Machine {
    IoBus bus;
    InterruptControllers controllers;
    std::array<FarPointer, VectorCount> vectors{};
    std::array<std::unique_ptr<SerialCard>, ComCount> cards;
    bool interruptFlag = true;
    bool inHandler = false;
    std::vector<MachineEvent>* trace = nullptr;
    // The UARTs' clock: never behind the real one, and ahead of it by at
    // most a card's lead while the core waits for a UART event due within
    // that lead. So a door that sends byte by byte hands the link a batch
    // of characters per sleep, and over time sends at the line's rate.
    uint64_t modelTime = 0;
    uint64_t lastFlush = 0;
    uint64_t handlerTime = 0;
};

// Links hold what the UARTs sent until the machine sleeps, or this long
// for a core that keeps busy.
constexpr uint64_t FlushIntervalNanoseconds = 5'000'000;

void PowerOn(Machine& machine);

Machine& TheMachine()
{
    static Machine machine;
    static bool poweredOn = false;
    if (!poweredOn) {
        poweredOn = true;
        PowerOn(machine);
    }
    return machine;
}

void Record(MachineEventKind kind, uint16_t port = 0, uint8_t value = 0)
{
    Machine& machine = TheMachine();
    if (machine.trace != nullptr)
        machine.trace->push_back(MachineEvent{kind, port, value});
}

void MapControllers(Machine& machine)
{
    auto reader = [&machine](uint16_t base) {
        return [&machine, base](uint16_t offset) { return machine.controllers.Read(base + offset); };
    };
    auto writer = [&machine](uint16_t base) {
        return [&machine, base](uint16_t offset, uint8_t value) { machine.controllers.Write(base + offset, value); };
    };
    const uint16_t ports = Pic::MaskOffset + 1;
    machine.bus.Map(Pic::MasterCommand, ports, reader(Pic::MasterCommand), writer(Pic::MasterCommand));
    machine.bus.Map(Pic::SlaveCommand, ports, reader(Pic::SlaveCommand), writer(Pic::SlaveCommand));
}

void ResetVectors(Machine& machine)
{
    for (int vector = 0; vector < VectorCount; ++vector)
        machine.vectors[vector] = BiosSegment << 16 | (BiosHandlerOffsets + static_cast<FarPointer>(vector) * 4);
}

uint64_t ModelTime(Machine& machine, uint64_t real)
{
    machine.modelTime = std::max(machine.modelTime, real);
    return machine.modelTime;
}

void FlushLinks(Machine& machine, uint64_t real)
{
    machine.lastFlush = real;
    for (const std::unique_ptr<SerialCard>& card : machine.cards)
        if (card)
            card->Line().Flush();
}

// Brings the cards to `until`, or to the earliest arrival on their way
// that raised an interrupt; gives the time reached.
uint64_t ServiceCards(Machine& machine, uint64_t until)
{
    uint64_t reached = until;
    for (const std::unique_ptr<SerialCard>& card : machine.cards)
        if (card)
            reached = std::min(reached, card->Service(until));
    const uint64_t real = HostMonotonicNanoseconds();
    if (real - machine.lastFlush >= FlushIntervalNanoseconds)
        FlushLinks(machine, real);
    return reached;
}

// What the BIOS's handler of a hardware interrupt does for an IRQ it does
// not serve: acknowledge it at the controllers.
void DefaultEndOfInterrupt(Machine& machine, uint8_t irq)
{
    if (irq >= Pic::IrqsPerController)
        machine.controllers.Write(Pic::SlaveCommand, Pic::NonSpecificEoi);
    machine.controllers.Write(Pic::MasterCommand, Pic::NonSpecificEoi);
}

void RunHandler(Machine& machine, const InterruptControllers::Delivery& delivery)
{
    // The processor clears the interrupt flag on entry; the return from
    // the interrupt sets it again.
    machine.interruptFlag = false;
    machine.inHandler = true;
    if (machine.vectors[delivery.vector] == SerialEntryPointer) {
        Record(MachineEventKind::SerialInterrupt, delivery.vector);
        PortInterrupt();
    } else {
        DefaultEndOfInterrupt(machine, delivery.irq);
    }
    machine.inHandler = false;
    machine.interruptFlag = true;
}

void RunDueHandlers(Machine& machine)
{
    while (machine.interruptFlag) {
        const std::optional<InterruptControllers::Delivery> delivery = machine.controllers.Acknowledge();
        if (!delivery)
            return;
        RunHandler(machine, *delivery);
    }
}

void Attach(Machine& machine, int com, std::unique_ptr<Link> link, int irq)
{
    const int index = com - 1;
    std::unique_ptr<SerialCard>& card = machine.cards[index];
    if (card)
        machine.controllers.SetIrqLine(card->Irq(), false);
    uint8_t line = static_cast<uint8_t>(irq == 0 ? Uart::ComPorts[index].irq : irq);
    if (line == Pic::CascadeIrq)
        line = BusIrq2Line;
    card = std::make_unique<SerialCard>(std::move(link), line);
    card->Chip().SetInterruptListener([&machine, line](bool level) { machine.controllers.SetIrqLine(line, level); });
    UartModel* uart = &card->Chip();
    machine.bus.Map(
        Uart::ComPorts[index].base, Uart::RegisterCount, [uart](uint16_t offset) { return uart->Read(offset); },
        [uart](uint16_t offset, uint8_t value) { uart->Write(offset, value); });
}

void PowerOn(Machine& machine)
{
    machine.bus.Clear();
    for (std::unique_ptr<SerialCard>& card : machine.cards)
        card.reset();
    machine.controllers = InterruptControllers{};
    MapControllers(machine);
    ResetVectors(machine);
    machine.interruptFlag = true;
    machine.inHandler = false;
    machine.modelTime = 0;
    machine.lastFlush = 0;
    machine.handlerTime = 0;
}

} // namespace

void MachineReset() { PowerOn(TheMachine()); }

void MachineAttachLink(int com, std::unique_ptr<Link> link, int irq)
{
    if (com < 1 || com > ComCount || !link || irq < 0 || irq > Pic::LastIrq)
        return;
    Attach(TheMachine(), com, std::move(link), irq);
}

UartModel* MachineUart(int com)
{
    if (com < 1 || com > ComCount)
        return nullptr;
    const std::unique_ptr<SerialCard>& card = TheMachine().cards[com - 1];
    return card ? &card->Chip() : nullptr;
}

// A test hook, declared in platform/host/test_hooks.h.
std::size_t MachineBytesOnTheLine(int com)
{
    if (com < 1 || com > ComCount)
        return 0;
    const std::unique_ptr<SerialCard>& card = TheMachine().cards[com - 1];
    return card ? card->BytesOnTheLine() : 0;
}

// A test hook, declared in platform/host/test_hooks.h.
void MachineTrace(std::vector<MachineEvent>* trace) { TheMachine().trace = trace; }

void MachineStart(const std::array<std::string, ComCount>& comLinks)
{
    MachineReset();
    // Every wiring is checked before any link opens: a bad one ends the
    // program before a listening link waits for a caller.
    std::array<ComWiring, ComCount> wirings{};
    for (int com = 1; com <= ComCount; ++com) {
        const std::string& setting = comLinks[com - 1];
        std::string error;
        if (!ReadComWiring(setting, wirings[com - 1], error)) {
            std::fprintf(stderr, "vellamore: VELLAMORE_COM%d: %s\n", com, error.c_str());
            ExitProcess(1);
        }
    }
    for (int com = 1; com <= ComCount; ++com) {
        const ComWiring& wiring = wirings[com - 1];
        if (wiring.linkSetting.empty() || wiring.linkSetting == "none")
            continue;
        std::string error;
        std::unique_ptr<Link> link = OpenLink(wiring.linkSetting, error);
        // A Ctrl-Break or an ending signal while a listening link waited
        // for its caller ends the program as it would later.
        if (!link)
            TakeWaitingEnd(WaitingEnd::WithCtrlBreak);
        if (!link) {
            std::fprintf(stderr, "vellamore: VELLAMORE_COM%d: %s\n", com, error.c_str());
            ExitProcess(1);
        }
        MachineAttachLink(com, std::move(link), wiring.irq);
    }
}

void MachineStop()
{
    for (int com = 1; com <= ComCount; ++com) {
        const std::unique_ptr<SerialCard>& card = TheMachine().cards[com - 1];
        if (!card)
            continue;
        card->Line().Close();
        if (const uint64_t dropped = card->Line().ReceivedBytesDropped())
            std::fprintf(stderr,
                         "vellamore: VELLAMORE_COM%d: %llu bytes the caller sent were dropped, more than a second "
                         "of the line's rate\n",
                         com, static_cast<unsigned long long>(dropped));
    }
}

bool MachineHasLinks()
{
    for (const std::unique_ptr<SerialCard>& card : TheMachine().cards)
        if (card)
            return true;
    return false;
}

void MachineDeliverInterrupts()
{
    Machine& machine = TheMachine();
    // A handler runs at the time its interrupt rose: the cards wait there.
    if (machine.inHandler) {
        ServiceCards(machine, machine.handlerTime);
        return;
    }
    // Bytes that arrived while the core did not look come in one by one,
    // each interrupt served when it rises, as the processor would have.
    for (;;) {
        const uint64_t now = ModelTime(machine, HostMonotonicNanoseconds());
        machine.handlerTime = ServiceCards(machine, now);
        RunDueHandlers(machine);
        if (machine.handlerTime >= now)
            return;
    }
}

void MachineSleepUntil(uint64_t deadline)
{
    Machine& machine = TheMachine();
    const uint64_t real = HostMonotonicNanoseconds();
    const uint64_t model = ModelTime(machine, real);
    uint64_t event = std::numeric_limits<uint64_t>::max();
    uint64_t lead = 0;
    for (const std::unique_ptr<SerialCard>& card : machine.cards) {
        if (!card)
            continue;
        const uint64_t next = card->NextEventTime();
        if (next < event) {
            event = next;
            lead = card->MaxLead();
        }
    }
    if (HostFakeClockActive()) {
        // Tests: no lead; the sleep is the clock's advance to what comes first.
        const uint64_t target = std::min(deadline, event);
        if (target > real)
            HostAdvanceFakeClock(target - real);
        return;
    }
    if (event <= model)
        return;
    if (event != std::numeric_limits<uint64_t>::max() && event - real <= lead) {
        machine.modelTime = event;
        return;
    }
    if (deadline <= real)
        return;
    // The model is as far ahead as it may run: sleep until an eighth of the
    // lead is left, so that the next batch is seven eighths of it.
    uint64_t wakeAt = deadline;
    if (event != std::numeric_limits<uint64_t>::max())
        wakeAt = std::min(wakeAt, event - lead / 8);
    FlushLinks(machine, real);

    std::array<pollfd, 2 * ComCount> descriptors{};
    std::array<SerialCard*, 2 * ComCount> watched{};
    nfds_t count = 0;
    auto watch = [&](SerialCard* card, int fd, short events) {
        if (fd < 0)
            return;
        for (nfds_t i = 0; i < count; ++i) {
            if (descriptors[i].fd == fd) {
                descriptors[i].events = static_cast<short>(descriptors[i].events | events);
                return;
            }
        }
        descriptors[count] = pollfd{fd, events, 0};
        watched[count] = card;
        ++count;
    };
    for (const std::unique_ptr<SerialCard>& card : machine.cards) {
        if (!card)
            continue;
        watch(card.get(), card->WakeDescriptor(), POLLIN);
        watch(card.get(), card->Line().WriteWaitDescriptor(), POLLOUT);
    }
    const uint64_t wait = wakeAt > real ? wakeAt - real : 0;
    const timespec pause{static_cast<time_t>(wait / 1000000000u), static_cast<long>(wait % 1000000000u)};
    if (count == 0) {
        nanosleep(&pause, nullptr);
        return;
    }
    const int ready = ppoll(descriptors.data(), count, &pause, nullptr);
    for (nfds_t i = 0; i < count; ++i)
        // A signal (a hang-up, a break) may have changed any line.
        if (descriptors[i].revents != 0 || (ready < 0 && errno == EINTR))
            watched[i]->LineHasNews();
}

uint8_t PortRead(uint16_t port)
{
    MachineDeliverInterrupts();
    const uint8_t value = TheMachine().bus.Read(port);
    Record(MachineEventKind::PortRead, port, value);
    return value;
}

void PortWrite(uint16_t port, uint8_t value)
{
    MachineDeliverInterrupts();
    Record(MachineEventKind::PortWrite, port, value);
    TheMachine().bus.Write(port, value);
}

void DisableInterrupts()
{
    Record(MachineEventKind::DisableInterrupts);
    TheMachine().interruptFlag = false;
}

void EnableInterrupts()
{
    Record(MachineEventKind::EnableInterrupts);
    TheMachine().interruptFlag = true;
    MachineDeliverInterrupts();
}

FarPointer GetInterruptVector(uint8_t vector)
{
    Record(MachineEventKind::GetVector, vector);
    return TheMachine().vectors[vector];
}

void SetInterruptVector(uint8_t vector, FarPointer handler)
{
    Record(MachineEventKind::SetVector, vector);
    TheMachine().vectors[vector] = handler;
}

FarPointer SerialInterruptEntry() { return SerialEntryPointer; }
