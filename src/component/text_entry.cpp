// The text entry operations and codecs on the object: its status, message and poll step
// around the text engines.
#include <algorithm>
#include <cstring>

#include "component/text_entry.hpp"
#include "engine/status.hpp"
#include "keys/key_check.hpp"
#include "platform/codepage.hpp"
#include "platform/wipe.hpp"
#include "text/armour.hpp"
#include "text/base64.hpp"
#include "text/message.hpp"

namespace skarnel::component {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace status = engine::status;

// A text engine's outcome on the object: the status only when the engine gives one, as the
// members without a status reset keep the one they find.
void TakeStatus(detail::ObjectState& obj, const engine::Outcome& outcome) {
  if (outcome.status != status::kOk) obj.KesmoReturnValue = outcome.status;
}

// The checks before the codec runs: a refused key or an armour kind that is not run sets
// the status; a kind outside the table runs nothing and leaves it 0.
bool Admitted(detail::ObjectState& obj, std::u16string_view key) {
  if (keys::IsValidKey(key) == kFalse) {
    obj.KesmoReturnValue = status::kKeyRefused;
    return false;
  }
  switch (obj.cse) {
    case text::kArmourNone:
    case text::kArmourValid:
      return true;
    case text::kArmourBadVersion:
      obj.KesmoReturnValue = status::kTextVersion;
      return false;
    case text::kArmourIncomplete:
      obj.KesmoReturnValue = status::kTextArmour;
      return false;
    default:
      return false;
  }
}

// A decrypted valid message that holds the filler held an empty text.
template <class Text>
bool IsFillerOfValidMessage(const detail::ObjectState& obj, const Text& text) {
  return obj.cse == text::kArmourValid &&
         std::equal(text.begin(), text.end(), text::kFillerText.begin(), text::kFillerText.end());
}

using Codec = String (*)(detail::ObjectState&, const String&, std::u16string_view,
                         std::u16string_view);

// The procedure both text entry operations share around their codec.
String RunEntry(detail::ObjectState& obj, const String& text, std::u16string_view key,
                std::u16string_view pcc, Codec codec, bool filler_comes_back_empty) {
  String result;
  obj.ResetStatus();
  // The codec reads the trimmed text; an untrimmed one is passed as it is, without a copy.
  const std::u16string_view view = text::TrimmedView(std::u16string_view(text));
  String trimmed;
  if (view.empty()) {
    trimmed = text::kFillerText;
  } else if (view.size() != text.size()) {
    trimmed = String(view);
  }
  const String& t = trimmed.empty() ? text : trimmed;

  if (Admitted(obj, key)) {
    result = codec(obj, t, key, pcc);
    if (filler_comes_back_empty && IsFillerOfValidMessage(obj, result)) result.clear();
  }
  obj.SetReturnString();
  if (obj.KesmoReturnValue != status::kOk) result = text;
  return result;
}

using BytesCodec = void (*)(detail::ObjectState&, Bytes&, std::u16string_view, std::u16string_view);

// The same procedure over bytes, in place: the text is trimmed where it lies, and it is left
// empty whenever the status is not 0.
Integer RunEntry(detail::ObjectState& obj, Bytes& text, std::u16string_view key,
                 std::u16string_view pcc, BytesCodec codec, bool filler_comes_back_empty) {
  obj.ResetStatus();
  const std::string_view chars(reinterpret_cast<const char*>(text.data()), text.size());
  const std::string_view view = text::TrimmedView(chars);
  if (view.empty()) {
    text.assign(text::kFillerText.begin(), text::kFillerText.end());
  } else if (view.size() != text.size()) {
    std::memmove(text.data(), view.data(), view.size());
    text.resize(view.size());
  }

  if (Admitted(obj, key)) {
    codec(obj, text, key, pcc);
    if (filler_comes_back_empty && IsFillerOfValidMessage(obj, text)) text.clear();
  } else {
    platform::SecureWipe(text);
    text.clear();
  }
  obj.SetReturnString();
  if (obj.KesmoReturnValue != status::kOk) {
    platform::SecureWipe(text);
    text.clear();
  }
  return obj.KesmoReturnValue;
}

}  // namespace

String EncodeString(detail::ObjectState& obj, const String& text, std::u16string_view key,
                    std::u16string_view pcc) {
  Bytes buffer = platform::KeyBytes(text);
  auto run = obj.context();
  TakeStatus(obj, text::SealText(run, buffer, key, pcc));
  return text::Base64EncodeBytes(buffer, text::kMessageLineLength);
}

String DecodeString(detail::ObjectState& obj, const String& text, std::u16string_view key,
                    std::u16string_view pcc) {
  Bytes buffer = text::Base64DecodeBytes(text);
  auto run = obj.context();
  TakeStatus(obj, text::OpenMessage(run, buffer, key, pcc));
  String out = platform::TextOfBytes(buffer);
  platform::SecureWipe(buffer);
  return out;
}

// The byte forms: each buffer is let go as soon as the next stage holds its content.
void EncodeBytes(detail::ObjectState& obj, Bytes& text, std::u16string_view key,
                 std::u16string_view pcc) {
  auto run = obj.context();
  TakeStatus(obj, text::SealText(run, text, key, pcc));
  Bytes message;
  text::Base64EncodeInto(text, text::kMessageLineLength, message);
  text = std::move(message);
}

void DecodeBytes(detail::ObjectState& obj, Bytes& message, std::u16string_view key,
                 std::u16string_view pcc) {
  Bytes sealed;
  text::Base64DecodeInto(std::span<const std::uint8_t>(message), sealed);
  Bytes().swap(message);
  auto run = obj.context();
  TakeStatus(obj, text::OpenMessage(run, sealed, key, pcc));
  message = std::move(sealed);
}

String EncDataSym(detail::ObjectState& obj, const String& text, std::u16string_view key,
                  std::u16string_view pcc) {
  return RunEntry(obj, text, key, pcc, &EncodeString, false);
}

String DecDataSym(detail::ObjectState& obj, const String& text, std::u16string_view key,
                  std::u16string_view pcc) {
  return RunEntry(obj, text, key, pcc, &DecodeString, true);
}

Integer EncryptText(detail::ObjectState& obj, Bytes& text, std::u16string_view key,
                    std::u16string_view pcc) {
  return RunEntry(obj, text, key, pcc, &EncodeBytes, false);
}

Integer DecryptText(detail::ObjectState& obj, Bytes& message, std::u16string_view key,
                    std::u16string_view pcc) {
  return RunEntry(obj, message, key, pcc, &DecodeBytes, true);
}

}  // namespace skarnel::component
