#pragma once
// Refused: a host room includes the host's top.
#include "platform/host/settings.h"
