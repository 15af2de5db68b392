#include "tests/support/serial_driver_fixture.h"

#include <cstdio>

#include "platform/posix/life/test_hooks.h"
#include "serial/serial_port.h"

using Kind = MachineEventKind;

MachineEvent Read(uint16_t port) { return {Kind::PortRead, port, 0}; }
MachineEvent Write(uint16_t port, uint8_t value) { return {Kind::PortWrite, port, value}; }
MachineEvent Cli() { return {Kind::DisableInterrupts}; }
MachineEvent Sti() { return {Kind::EnableInterrupts}; }
MachineEvent GetVector(uint16_t vector) { return {Kind::GetVector, vector}; }
MachineEvent SetVector(uint16_t vector) { return {Kind::SetVector, vector}; }

std::string Describe(const MachineEvent& event)
{
    char text[40];
    switch (event.kind) {
    case Kind::PortRead:
        std::snprintf(text, sizeof text, "in %03X", event.port);
        break;
    case Kind::PortWrite:
        std::snprintf(text, sizeof text, "out %03X,%02X", event.port, event.value);
        break;
    case Kind::DisableInterrupts:
        return "cli";
    case Kind::EnableInterrupts:
        return "sti";
    case Kind::GetVector:
        std::snprintf(text, sizeof text, "get vector %02X", event.port);
        break;
    case Kind::SetVector:
        std::snprintf(text, sizeof text, "set vector %02X", event.port);
        break;
    case Kind::SerialInterrupt:
        std::snprintf(text, sizeof text, "interrupt %02X", event.port);
        break;
    }
    return text;
}

std::vector<std::string> Describe(const std::vector<MachineEvent>& events)
{
    std::vector<std::string> lines;
    for (const MachineEvent& event : events)
        lines.push_back(Describe(event));
    return lines;
}

void SerialDriver::StartTrace()
{
    trace.clear();
    MachineTrace(&trace);
}

std::vector<std::string> SerialDriver::StopTrace()
{
    MachineTrace(nullptr);
    return Describe(trace);
}

std::shared_ptr<ScriptedLine> SerialDriver::OpenLine(int com)
{
    auto line = AttachScriptedLine(com);
    OpenPort(static_cast<int16_t>(com));
    SetLineParams(19200, 8, 0, 1);
    Settle();
    return line;
}

void SerialDriver::Arrive(ScriptedLine& line, const std::string& bytes)
{
    line.Queue(bytes);
    while (!line.toDoor.empty())
        Settle();
    Settle();
    Settle();
}
