// Refused: the POSIX room includes the Windows room.
#include "platform/windows/api/windows_api.h"
