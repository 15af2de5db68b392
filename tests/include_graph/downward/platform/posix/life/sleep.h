#pragma once
// A header of the POSIX room.
