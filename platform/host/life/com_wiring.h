#pragma once
// The wiring option of a VELLAMORE_COM<n> setting: ",irq=N" puts the COM
// card's interrupt line on IRQ N instead of the port's standard one.
#include <string>

struct ComWiring {
    std::string linkSetting; // the setting without the wiring option
    int irq = 0;             // 0: the port's standard IRQ
};

// Takes ",irq=N" (N from 2 to 15) out of `setting`, wherever it stands
// among the options after the link. False, with `error` set, when it is
// malformed, out of range, given twice, or given without a link (empty or
// "none": no UART to wire).
bool ReadComWiring(const std::string& setting, ComWiring& wiring, std::string& error);
