// A plain decoder of HE3 blocks that walks the coding tree one bit at a time, kept to check
// the table-driven decoder against.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress::testing {

void ReferenceDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, engine::Poll& poll,
                     Integer& status);

}  // namespace skarnel::compress::testing
