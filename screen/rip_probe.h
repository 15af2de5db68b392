#pragma once
// Tells RIPscrip terminals apart.

// True only when the caller's terminal answered the RIPscrip query.
bool DetectRip();
