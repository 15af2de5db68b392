#include "base/door_info.h"

constinit DoorInfoRecord DoorInfo{};
