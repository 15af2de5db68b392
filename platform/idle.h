#pragma once
// Called by every busy wait of the core: the host sleeps until the next
// tick or the next byte on a link; DOS gives up its time slice.
void IdleHint();
