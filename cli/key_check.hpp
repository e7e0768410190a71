// Whether the component accepts a key: at least 5 characters and not one block repeated.
#pragma once

#include <string>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::cli {

// On refusal `why` receives the component's message (or, for a key too long to judge, the
// description of the error it raised).
bool KeyAccepted(clsDecryption& obj, std::u16string_view key, std::string& why);

}  // namespace skarnel::cli
