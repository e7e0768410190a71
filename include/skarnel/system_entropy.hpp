// A host's first feed of an object's entropy pool: the operating system's random source,
// as many points as the pool keeps. A host with a pointer feeds the points it sees on top.
#pragma once

#include "skarnel/clsDecryption.hpp"
#include "skarnel/export.h"

namespace skarnel {

// Feeds `obj` a full pool of points from the system's random source. When that source
// gives nothing, nothing is fed: the salt still has the generator's randomness.
SKARNEL_CXX_API void FeedSystemEntropy(clsDecryption& obj);

}  // namespace skarnel
