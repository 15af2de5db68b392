// Refused: the Windows room includes the POSIX room.
#include "platform/posix/links/fd_link.h"
