// Texts: a pasted text opened the way every host opens one. The message is found in it,
// quoted in a mail reply or not (skarnel/text_armour.hpp), its armour checked with
// CheckKesmoText, and its body, or a bare body without armour, decrypted with DecDataSym,
// whose statuses and messages come back unchanged: 0, 3, 5, 10, 30, 33. A failure the member
// raises (a key too long to judge) comes back without a status, its description the message.
//
//   FoundMessage found = FindMessage(pasted);
//   if (!found.found) ...                       // nothing like a message: ask for one
//   OpenedText opened = OpenMessage(obj, found, key, pcc);
//
// Threads: FindMessage on any thread; OpenMessage on the thread that uses `obj` (its hooks
// are called there).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/export.h"
#include "skarnel/result.hpp"
#include "skarnel/text_armour.hpp"
#include "skarnel/types.hpp"

namespace skarnel {

// A message found in a pasted text, as UTF-8 (or text) bytes.
struct FoundMessage {
  Integer armour = 0;  // CheckKesmoText of what was found: text_armour::kNone to kIncomplete
  // False when the text holds no armour and characters no Base64 body holds: then it is no
  // message at all, and decrypting it would only fail.
  bool found = false;
  std::vector<std::uint8_t> body;  // the body to decrypt, or the armour as found
};

struct OpenedText : Result {
  Integer armour = 0;
  std::vector<std::uint8_t> text;  // the decrypted text in UTF-8 on status 0, empty otherwise
};

// `pasted` is UTF-8 (a host drops a byte order mark it read before it).
SKARNEL_CXX_API FoundMessage FindMessage(std::span<const std::uint8_t> pasted);
SKARNEL_CXX_API FoundMessage FindMessage(std::u16string_view pasted);
// Decrypts what FindMessage found, setting `cse` to its armour first. `found.body` is used up.
SKARNEL_CXX_API OpenedText OpenMessage(clsDecryption& obj, FoundMessage& found,
                                       std::u16string_view key, std::u16string_view pcc);
// Both at once.
SKARNEL_CXX_API OpenedText OpenText(clsDecryption& obj, std::span<const std::uint8_t> pasted,
                                    std::u16string_view key, std::u16string_view pcc);

}  // namespace skarnel
