// FindMessage and OpenMessage: a pasted text opened once for every host.
#include <string_view>

#include "skarnel/error.hpp"
#include "skarnel/status.hpp"
#include "skarnel/texts.hpp"
#include "skarnel/utf8.hpp"

namespace skarnel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kBase64AndBlanks =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \t\r\n";

// Borrows the bytes without copying, so the view must not outlive them.
std::string_view CharsOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

FoundMessage FindMessage(std::span<const std::uint8_t> pasted) {
  FoundMessage found;
  Bytes armoured = FindArmouredMessage(pasted);
  found.armour = CheckKesmoText(armoured);
  // Without armour, a text made up only of base64 characters and blanks still counts as a message,
  // and so does an empty one.
  found.found = found.armour != text_armour::kNone ||
                CharsOf(armoured).find_first_not_of(kBase64AndBlanks) == std::string_view::npos;
  // This comes last because it may move `armoured` away, which both tests above read.
  found.body = found.armour == text_armour::kValid ? ArmouredBody(armoured) : std::move(armoured);
  return found;
}

FoundMessage FindMessage(std::u16string_view pasted) {
  const std::string utf8 = Utf8FromText(pasted);
  return FindMessage(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
}

// Consumes `found.body`: opening the same FoundMessage a second time would work on an empty body.
OpenedText OpenMessage(clsDecryption& obj, FoundMessage& found, std::u16string_view key,
                       std::u16string_view pcc) {
  OpenedText opened;
  opened.armour = found.armour;
  Bytes body = std::move(found.body);
  found.body.clear();
  try {
    // Must precede DecryptText, which uses `cse` to decide whether the codec runs at all.
    obj.cse(found.armour);
    opened.status = obj.DecryptText(body, key, pcc);
  } catch (const RuntimeError& error) {
    // A thrown error has no status code, so it shows as status 0 with a message and no text;
    // status 0 alone does not mean success.
    opened.status = status::kOk;
    opened.message = error.description();
    return opened;
  }
  if (opened.status != status::kOk) {
    opened.message = obj.KesmoReturnString();
    opened.hint = StatusHint(opened.status, opened.message).value_or(std::string());
    return opened;
  }
  // The decrypted bytes are in the code page; they become UTF-8 in the same buffer before it is
  // handed over.
  Utf8FromKeyBytes(body);
  opened.text = std::move(body);
  return opened;
}

OpenedText OpenText(clsDecryption& obj, std::span<const std::uint8_t> pasted,
                    std::u16string_view key, std::u16string_view pcc) {
  FoundMessage found = FindMessage(pasted);
  return OpenMessage(obj, found, key, pcc);
}

}  // namespace skarnel
