// The forms of the cipher's loops that this process runs. Each loop of the cipher has
// several forms that give the same bytes at speeds that depend on the processor; the fastest
// here is timed and chosen once per process, at the first key. The choice never changes a
// byte of output: it is told for diagnosis and for benchmarks.
#pragma once

#include <string>

#include "skarnel/export.h"

namespace skarnel {

// "encrypt FORM, decrypt FORM"; makes the choice now if no key was set before.
SKARNEL_CXX_API std::string CipherLoopsInUse();

}  // namespace skarnel
