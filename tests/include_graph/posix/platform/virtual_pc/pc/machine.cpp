// Refused: the PC model includes a POSIX header.
#include <unistd.h>
