#pragma once
// The serial driver's tests: the driver on a fresh virtual PC, its port
// accesses recorded as a trace of text lines, a scripted line on COMn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual_pc/pc/machine.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scripted_link.h"

MachineEvent Read(uint16_t port);
MachineEvent Write(uint16_t port, uint8_t value);
MachineEvent Cli();
MachineEvent Sti();
MachineEvent GetVector(uint16_t vector);
MachineEvent SetVector(uint16_t vector);

// One event as a line of the trace ("out 3FB,83", "cli").
std::string Describe(const MachineEvent& event);
// The trace as text; the values read are left out, as they depend on the
// model rather than on the driver.
std::vector<std::string> Describe(const std::vector<MachineEvent>& events);

class SerialDriver : public MachineTest {
protected:
    std::vector<MachineEvent> trace;

    void StartTrace();
    std::vector<std::string> StopTrace();
    // Opens COMn on a scripted line at 19200 8N1.
    std::shared_ptr<ScriptedLine> OpenLine(int com = 1);
    // Hands bytes to the line and lets the UART's time-out bring them in.
    static void Arrive(ScriptedLine& line, const std::string& bytes);
};
