// Whether the library starts threads of its own: the file engine's stages (the read-ahead
// reader, the decrypting pipeline, the cipher behind the coder) and the side-by-side touch of
// a large buffer. Off, every stage runs on the caller's thread with the same bytes, statuses
// and progress, for hosts that have no threads (a web page).
#pragma once

namespace skarnel::platform {

#ifndef SKARNEL_THREADS
#define SKARNEL_THREADS 1
#endif
inline constexpr bool kThreads = SKARNEL_THREADS != 0;

}  // namespace skarnel::platform
