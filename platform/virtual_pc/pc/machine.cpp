// The virtual PC: the I/O bus with the UARTs and interrupt controllers on
// it, the vector table, the interrupt flag, and interrupt delivery.
#include "platform/virtual_pc/pc/machine.h"

#include "platform/virtual_pc/pc/com_cards.h"
#include "platform/virtual_pc/os/clock.h"
#include "platform/virtual_pc/pc/io_bus.h"
#include "platform/virtual_pc/pc/pic_model.h"
#include "platform/virtual_pc/pc/serial_card.h"
#include "platform/virtual_pc/pc/uart_model.h"
#include "platform/virtual_pc/pc/vector_table.h"
#include "platform/pic_registers.h"
#include "platform/uart_registers.h"

namespace {

constexpr int ComCount = ComCards::Count;

// The serial entry: the program's segment and the stub's offset.
constexpr FarPointer SerialEntryPointer = FarPointer{0x1000} << 16 | 0x0100;

// On an AT the bus's IRQ 2 pin reaches the slave's input 1 (IRQ 9): the
// master's input 2 carries the cascade.
constexpr uint8_t BusIrq2Line = Pic::IrqsPerController + 1;

// The state of the one PC. The port and interrupt callbacks hold references to it, so it has to
// stay at one address; a reset therefore refills it in place.
struct Machine {
    IoBus bus;
    InterruptControllers controllers;
    VectorTable vectors;
    ComCards cards;
    bool interruptFlag = true;
    bool inHandler = false;
    std::vector<MachineEvent>* trace = nullptr;
    // The model time that the cards reached when the interrupts now being served rose. While a
    // handler runs, the cards are brought no further than this.
    uint64_t handlerTime = 0;
    // The program's code behind SerialEntryPointer.
    void (*serialHandler)() = nullptr;
};

void PowerOn(Machine& machine);

Machine& TheMachine()
{
    static Machine machine;
    static bool poweredOn = false;
    if (!poweredOn) {
        // The flag is set before PowerOn so that the first use alone powers the machine on; later
        // resets go through MachineReset.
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

SerialCard* CardAt(int com) { return TheMachine().cards.AtCom(com); }

void MapControllers(Machine& machine)
{
    // The bus hands over offsets but the controllers are addressed by full port number, so each
    // callback adds its base again. The base is captured by value because it is a parameter that
    // is gone when the callback runs.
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

// What the BIOS's handler of a hardware interrupt does for an IRQ it does
// not serve: acknowledge it at the controllers.
void DefaultEndOfInterrupt(Machine& machine, uint8_t irq)
{
    // An IRQ of the slave is in service at both controllers, as it came through the cascade: IRQ
    // 10 needs an end of interrupt at the slave and at the master, IRQ 4 at the master only.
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
    // The program's handler runs only while the vector points at its entry. It must send its own
    // end of interrupt, as none is sent for it here.
    if (machine.vectors.Get(delivery.vector) == SerialEntryPointer && machine.serialHandler != nullptr) {
        Record(MachineEventKind::SerialInterrupt, delivery.vector);
        machine.serialHandler();
    } else {
        DefaultEndOfInterrupt(machine, delivery.irq);
    }
    machine.inHandler = false;
    machine.interruptFlag = true;
}

void RunDueHandlers(Machine& machine)
{
    // RunHandler sets the flag again when it returns, so the loop goes on to the next pending
    // interrupt until the controllers have none to deliver. With interrupts disabled nothing is
    // acknowledged and requests stay pending.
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
    // The old card may be holding its IRQ line high. Once it is replaced nothing would lower that
    // line, so it is lowered first.
    if (SerialCard* old = machine.cards.At(index))
        machine.controllers.SetIrqLine(old->Irq(), false);
    // An `irq` of 0 picks the port's usual IRQ. The cascade input cannot be a card's own, so a
    // card set to IRQ 2 is wired to IRQ 9.
    uint8_t line = static_cast<uint8_t>(irq == 0 ? Uart::ComPorts[index].irq : irq);
    if (line == Pic::CascadeIrq)
        line = BusIrq2Line;
    machine.cards.Put(index, std::make_unique<SerialCard>(std::move(link), line));
    // The callbacks below keep this raw pointer into the card. A new card on the same COM port
    // maps the same base again, which replaces the callbacks that pointed into the old one.
    UartModel* uart = &machine.cards.At(index)->Chip();
    uart->SetInterruptListener([&machine, line](bool level) { machine.controllers.SetIrqLine(line, level); });
    machine.bus.Map(
        Uart::ComPorts[index].base, Uart::RegisterCount, [uart](uint16_t offset) { return uart->Read(offset); },
        [uart](uint16_t offset, uint8_t value) { uart->Write(offset, value); });
}

void PowerOn(Machine& machine)
{
    // The bus goes first because its callbacks point into the cards. The trace and the serial
    // handler are not touched, so both outlive a reset.
    machine.bus.Clear();
    machine.cards.Clear();
    machine.controllers = InterruptControllers{};
    MapControllers(machine);
    machine.vectors.Reset();
    machine.interruptFlag = true;
    machine.inHandler = false;
    machine.handlerTime = 0;
}

} // namespace

void MachineReset() { PowerOn(TheMachine()); }

void MachineAttachLink(int com, std::unique_ptr<Link> link, int irq)
{
    // A call with a bad port, IRQ or null link changes nothing, and the link passed in is
    // destroyed on return.
    if (com < 1 || com > ComCount || !link || irq < 0 || irq > Pic::LastIrq)
        return;
    Attach(TheMachine(), com, std::move(link), irq);
}

UartModel* MachineUart(int com)
{
    SerialCard* card = CardAt(com);
    return card != nullptr ? &card->Chip() : nullptr;
}

std::size_t MachineBytesOnTheLine(int com)
{
    SerialCard* card = CardAt(com);
    return card != nullptr ? card->BytesOnTheLine() : 0;
}

void MachineTrace(std::vector<MachineEvent>* trace) { TheMachine().trace = trace; }

void MachineStop() { TheMachine().cards.CloseLines(); }

bool MachineWaitForCaller(int com, uint32_t callSeconds)
{
    SerialCard* card = CardAt(com);
    // A port without a card has no caller to wait for and counts as ready.
    return card == nullptr || card->Line().WaitForCaller(callSeconds);
}

std::uint64_t MachineReceivedBytesDropped(int com)
{
    SerialCard* card = CardAt(com);
    return card != nullptr ? card->Line().ReceivedBytesDropped() : 0;
}

bool MachineHasLinks() { return TheMachine().cards.Any(); }

void MachineDeliverInterrupts()
{
    Machine& machine = TheMachine();
    // A handler runs at the time its interrupt rose: the cards wait there.
    if (machine.inHandler) {
        // A handler that asks for delivery must not be entered again; the cards are only brought
        // to its own time.
        machine.cards.Service(machine.handlerTime);
        return;
    }
    // Bytes that arrived while the core did not look come in one by one,
    // each interrupt served when it rises, as the processor would have.
    for (;;) {
        // If now is 10 ms and a byte raises an interrupt at 4 ms, Service stops at 4 ms, the
        // handler runs with that time, and the next round carries on towards a fresh now. The loop
        // ends when the cards reach it.
        const uint64_t now = machine.cards.ModelTime(MonotonicNanoseconds());
        machine.handlerTime = machine.cards.Service(now);
        RunDueHandlers(machine);
        if (machine.handlerTime >= now)
            return;
    }
}

std::optional<uint64_t> MachinePrepareSleep(uint64_t deadline) { return TheMachine().cards.PrepareSleep(deadline); }

uint64_t MachineNextEventTime() { return TheMachine().cards.NextEventTime(); }

std::array<MachineLineWatch, ComCount> MachineLineWatches() { return TheMachine().cards.LineWatches(); }

void MachineLineHasNews(int com)
{
    if (SerialCard* card = CardAt(com))
        card->LineHasNews();
}

uint8_t MachinePortRead(uint16_t port)
{
    // The read comes before the record because the trace keeps the value that the device gave.
    const uint8_t value = TheMachine().bus.Read(port);
    Record(MachineEventKind::PortRead, port, value);
    return value;
}

void MachinePortWrite(uint16_t port, uint8_t value)
{
    Record(MachineEventKind::PortWrite, port, value);
    TheMachine().bus.Write(port, value);
}

void MachineDisableInterrupts()
{
    Record(MachineEventKind::DisableInterrupts);
    TheMachine().interruptFlag = false;
}

void MachineEnableInterrupts()
{
    Record(MachineEventKind::EnableInterrupts);
    // Setting the flag runs no handler by itself; pending interrupts wait for the next
    // MachineDeliverInterrupts.
    TheMachine().interruptFlag = true;
}

FarPointer MachineGetVector(uint8_t vector)
{
    Record(MachineEventKind::GetVector, vector);
    return TheMachine().vectors.Get(vector);
}

void MachineSetVector(uint8_t vector, FarPointer handler)
{
    // Vector events carry the vector number in the trace's port field.
    Record(MachineEventKind::SetVector, vector);
    TheMachine().vectors.Set(vector, handler);
}

FarPointer MachineSerialEntry(void (*handler)())
{
    // Storing the handler is not enough for it to run: the caller must also put the returned
    // pointer into the interrupt's vector with MachineSetVector.
    TheMachine().serialHandler = handler;
    return SerialEntryPointer;
}
