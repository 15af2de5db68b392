// Refused: the virtual PC includes a system header.
#include <unistd.h>
