// The host hooks on Windows: the busy cursor on the calling thread and a yield that pumps
// the thread's messages, so that a host's window stays live and can set AbortKesmoRun.
#pragma once

#include "skarnel/skarnel.h"

namespace skarnel::win {

void InstallHostHooks(skarnel_clsDecryption* object);

}  // namespace skarnel::win
