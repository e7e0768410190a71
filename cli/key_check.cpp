#include "key_check.hpp"

#include "exit_status.hpp"
#include "skarnel/error.hpp"

namespace skarnel::cli {

bool KeyAccepted(clsDecryption& obj, std::u16string_view key, std::string& why) {
  try {
    if (obj.IsValidKey(key) == kTrue) return true;
    why = exit_status::ComponentMessage(exit_status::kKeyRefused);
  } catch (const RuntimeError& error) {
    why = error.what();
  }
  return false;
}

}  // namespace skarnel::cli
