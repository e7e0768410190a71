// The component's byte-array transforms over a whole buffer, from the current cipher state.
// A one-byte buffer goes through as the first byte of two: the cipher works byte by byte, so
// the result is the same, while a one-element array alone has no progress to poll over.
#pragma once

#include <cstdint>
#include <vector>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::cli {

void EncodeBytes(clsDecryption& obj, std::vector<std::uint8_t>& bytes);
void DecodeBytes(clsDecryption& obj, std::vector<std::uint8_t>& bytes);

}  // namespace skarnel::cli
