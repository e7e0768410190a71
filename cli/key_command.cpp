#include "commands.hpp"
#include "exit_status.hpp"
#include "key_check.hpp"
#include "key_input.hpp"
#include "skarnel/error.hpp"

namespace skarnel::cli {

int KeyCheck(const Options& o, Console& console) {
  const Secret key = ReadKey(o.keys, KeyUse::kDecrypt);
  clsDecryption obj;
  std::string why;
  if (!KeyAccepted(obj, key.text(), why)) {
    console.Result("refused, quality 0 of 100: " + why);
    return exit_status::kKeyRefused;
  }
  std::string quality;
  try {
    quality = std::to_string(obj.KeyQuality(key.text()));
  } catch (const RuntimeError& error) {
    quality = std::string("unknown (") + error.what() + ")";
  }
  console.Result("accepted, quality " + quality + " of 100");
  return exit_status::kOk;
}

}  // namespace skarnel::cli
