#pragma once
// The wiring option of a VELLAMORE_COM<n> setting: ",irq=N" puts the COM
// card's interrupt line on IRQ N instead of the port's standard one.
#include <array>
#include <string>

#include "platform/virtual_pc/links/open_link.h"
#include "platform/uart_registers.h"

struct ComWiring {
    std::string linkSetting; // the setting without the wiring option
    int irq = 0;             // 0: the port's standard IRQ
};

// Takes ",irq=N" (N from 2 to 15) out of `setting`, wherever it stands
// among the options after the link. False, with `error` set, when it is
// malformed, out of range, given twice, or given without a link (empty or
// "none": no UART to wire).
bool ReadComWiring(const std::string& setting, ComWiring& wiring, std::string& error);

// What a host's life lends the start of its COM ports.
struct ComPortHost {
    GiveUpWaiting giveUp;                            // a listening link stops waiting
    void (*takeEnd)();                               // ends the program when an end was asked for
    void (*refuse)(int com, const std::string& error); // names a bad setting and ends the program
};

// Puts a UART with its link on the machine for each COM port whose setting
// names one. Every wiring is checked before any link opens: a bad one ends
// the program before a listening link waits for a caller. A link that does
// not open ends the program as an end asked for meanwhile would, or else as
// a bad setting.
void StartComLinks(const std::array<std::string, Uart::ComPortCount>& comLinks, const ComPortHost& host);
