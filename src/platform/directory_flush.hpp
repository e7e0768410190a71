// Flushes of the folders outputs are renamed into, shared between the threads that commit
// into one folder where flushes are slow.
#pragma once

namespace skarnel::platform {

// Makes renames into the open folder `dir` durable. Best effort: the output is complete
// either way.
void SyncDirectory(int dir);

}  // namespace skarnel::platform
