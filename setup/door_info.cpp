#include "setup/door_info.h"

constinit DoorInfoRecord DoorInfo{};
