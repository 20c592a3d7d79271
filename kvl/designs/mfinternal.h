// Helpers shared by the design-row code.
#pragma once

// Shows the read error (message 2093, "Error reading file").
void mfReadError();
