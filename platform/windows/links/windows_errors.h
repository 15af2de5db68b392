#pragma once
// Windows error numbers as text for the sysop.
#include <string>

// The system's message for `code` (GetLastError or WSAGetLastError), with
// the number: "No connection could be made ... (10061)".
std::string WindowsErrorText(unsigned long code);
