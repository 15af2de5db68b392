#pragma once
// Gives the caller back the minutes the call has used so far.
void GiveTimeBack();
