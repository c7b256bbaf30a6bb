// Test seam of ZConfig: lets a test make a write fail part-way, as a crash or a full disk would.
#ifndef OMBRIVANE_PLATFORM_ZCONFIGTESTING_H
#define OMBRIVANE_PLATFORM_ZCONFIGTESTING_H

#include <functional>

// Installs a process-wide hook that every write calls at each stage; when it returns false the
// write stops there, cleans up and returns false. Stages: "temp-created" (the temporary file
// exists, nothing written yet) and "temp-synced" (the new text is on disk, not yet renamed).
// An empty function removes the hook.
void zconfigSetFaultHook(std::function<bool(const char* stage)> hook);

#endif
