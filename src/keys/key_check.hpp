// Key acceptance and key quality.
#pragma once

#include <string_view>

#include "skarnel/types.hpp"

namespace skarnel::keys {

// At least 5 characters and not one block repeated.
Boolean IsValidKey(std::u16string_view key);
// 0 to 100; 0 for a refused key.
Integer KeyQuality(std::u16string_view key);

}  // namespace skarnel::keys
