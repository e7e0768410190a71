// The component's byte-array transforms over a whole buffer, from the current cipher state.
#pragma once

#include <cstdint>
#include <vector>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::cli {

void EncodeBytes(clsDecryption& obj, std::vector<std::uint8_t>& bytes);
void DecodeBytes(clsDecryption& obj, std::vector<std::uint8_t>& bytes);

}  // namespace skarnel::cli
