#pragma once
// Refused: a host room includes the host's top.
#include "platform/virtual_pc/settings.h"
