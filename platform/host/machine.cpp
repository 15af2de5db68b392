// The virtual PC: the I/O bus with the UARTs and interrupt controllers on
// it, the vector table, the interrupt flag, and interrupt delivery at the
// core's platform calls.
#include "platform/host/machine.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "platform/hardware.h"
#include "platform/host/host_clock.h"
#include "platform/host/io_bus.h"
#include "platform/host/link.h"
#include "platform/host/pic_model.h"
#include "platform/host/settings.h"
#include "platform/host/uart_model.h"
#include "platform/process.h"
#include "serial/pic_registers.h"
#include "serial/serial_port.h"
#include "serial/uart_registers.h"

namespace {

constexpr int ComCount = 4;
constexpr std::array<uint16_t, ComCount> ComBases = {Uart::Com1Base, Uart::Com2Base, Uart::Com3Base,
                                                    Uart::Com4Base};
// COM1 and COM3 share IRQ 4, COM2 and COM4 IRQ 3.
constexpr std::array<uint8_t, ComCount> ComStandardIrqs = {4, 3, 4, 3};

constexpr int VectorCount = 256;
// The BIOS's handlers sit in its segment; each vector gets a distinct one.
constexpr FarPointer BiosSegment = 0xF000;
constexpr FarPointer BiosHandlerOffsets = 0xE000;
// The serial entry: the program's segment and the stub's offset.
constexpr FarPointer SerialEntryPointer = FarPointer{0x1000} << 16 | 0x0100;

constexpr uint64_t PollIntervalCharacters = Uart::FifoDepth / 2;

struct ComPort {
    std::unique_ptr<Link> link;
    std::unique_ptr<UartModel> uart;
    uint8_t irq = 0;
    uint64_t nextPoll = 0;
};

struct Machine {
    IoBus bus;
    InterruptControllers controllers;
    std::array<FarPointer, VectorCount> vectors{};
    std::array<ComPort, ComCount> ports;
    bool interruptFlag = true;
    bool inHandler = false;
    std::vector<MachineEvent>* trace = nullptr;
};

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

// Takes what the line has for the UART and refreshes its DCD and CTS, at
// most once every few character times, so that a busy core does not ask
// the line's descriptor at every port access. Half the FIFO's depth of
// characters can arrive in between, so the FIFO never overruns.
void ServiceLine(ComPort& port, uint64_t now)
{
    UartModel& uart = *port.uart;
    uart.AdvanceTo(now);
    if (now < port.nextPoll)
        return;
    port.nextPoll = now + PollIntervalCharacters * uart.CharacterNanoseconds();
    std::array<uint8_t, Uart::FifoDepth> bytes{};
    const std::size_t room = uart.ReceiveRoom();
    const std::size_t received = room == 0 ? 0 : port.link->Receive(bytes.data(), room);
    for (std::size_t i = 0; i < received; ++i)
        uart.ReceiveByte(bytes[i]);
    uart.SetLineInputs(port.link->CarrierDetect(), port.link->ClearToSend());
}

void ServiceLines(Machine& machine)
{
    const uint64_t now = HostMonotonicNanoseconds();
    for (ComPort& port : machine.ports)
        if (port.uart)
            ServiceLine(port, now);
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

void Attach(Machine& machine, int com, std::unique_ptr<Link> link, int irq)
{
    const int index = com - 1;
    ComPort& port = machine.ports[index];
    if (port.uart)
        machine.controllers.SetIrqLine(port.irq, false);
    port.link = std::move(link);
    port.uart = std::make_unique<UartModel>(*port.link);
    port.irq = static_cast<uint8_t>(irq == 0 ? ComStandardIrqs[index] : irq);
    port.nextPoll = 0;
    const uint8_t line = port.irq;
    port.uart->SetInterruptListener([&machine, line](bool level) { machine.controllers.SetIrqLine(line, level); });
    UartModel* uart = port.uart.get();
    machine.bus.Map(
        ComBases[index], Uart::RegisterCount, [uart](uint16_t offset) { return uart->Read(offset); },
        [uart](uint16_t offset, uint8_t value) { uart->Write(offset, value); });
}

void PowerOn(Machine& machine)
{
    for (ComPort& port : machine.ports)
        port = ComPort{};
    machine.bus.Clear();
    machine.controllers = InterruptControllers{};
    MapControllers(machine);
    ResetVectors(machine);
    machine.interruptFlag = true;
    machine.inHandler = false;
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
    return TheMachine().ports[com - 1].uart.get();
}

void MachineTrace(std::vector<MachineEvent>* trace) { TheMachine().trace = trace; }

void MachineStart()
{
    MachineReset();
    const HostSettings& settings = Settings();
    for (int com = 1; com <= ComCount; ++com) {
        const std::string& setting = settings.comLinks[com - 1];
        if (setting.empty() || setting == "none")
            continue;
        std::string error;
        std::unique_ptr<Link> link = OpenLink(setting, error);
        if (!link) {
            std::fprintf(stderr, "vellamore: VELLAMORE_COM%d: %s\n", com, error.c_str());
            ExitProcess(1);
        }
        MachineAttachLink(com, std::move(link));
    }
}

void MachineStop()
{
    for (ComPort& port : TheMachine().ports)
        if (port.link)
            port.link->Close();
}

void MachineDeliverInterrupts()
{
    Machine& machine = TheMachine();
    ServiceLines(machine);
    if (machine.inHandler)
        return;
    while (machine.interruptFlag) {
        const std::optional<InterruptControllers::Delivery> delivery = machine.controllers.Acknowledge();
        if (!delivery)
            return;
        RunHandler(machine, *delivery);
    }
}

void MachineSleepUntil(uint64_t deadline)
{
    Machine& machine = TheMachine();
    for (const ComPort& port : machine.ports)
        if (port.uart)
            deadline = std::min(deadline, port.uart->NextEventTime());
    const uint64_t now = HostMonotonicNanoseconds();
    if (deadline <= now)
        return;
    if (HostFakeClockActive()) {
        HostAdvanceFakeClock(deadline - now);
        return;
    }

    std::array<pollfd, ComCount> descriptors{};
    std::array<ComPort*, ComCount> watched{};
    nfds_t count = 0;
    for (ComPort& port : machine.ports) {
        // A UART with a full receiver would only be woken again at once.
        if (!port.uart || port.uart->ReceiveRoom() == 0)
            continue;
        const int fd = port.link->WaitDescriptor();
        if (fd < 0)
            continue;
        descriptors[count] = pollfd{fd, POLLIN, 0};
        watched[count] = &port;
        ++count;
    }
    const uint64_t wait = deadline - now;
    const timespec pause{static_cast<time_t>(wait / 1000000000u), static_cast<long>(wait % 1000000000u)};
    if (count == 0) {
        nanosleep(&pause, nullptr);
        return;
    }
    if (ppoll(descriptors.data(), count, &pause, nullptr) <= 0)
        return;
    // Bytes or a hang-up came: the line is asked again at once.
    for (nfds_t i = 0; i < count; ++i)
        if (descriptors[i].revents != 0)
            watched[i]->nextPoll = 0;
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
