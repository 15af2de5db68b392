#pragma once
// The Windows API for the Windows rooms, always through this header. winnt.h
// declares an enumerator CriticalError in the global namespace, which would
// clash with the namespace of the DOS critical error codes
// (platform/file_codes.h): it is renamed while the headers are read.
// WinSock's header comes first, as it must.
#define CriticalError WinntCriticalError
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <mmsystem.h>
#undef CriticalError
