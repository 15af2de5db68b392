#pragma once
// A header of the Windows room.
