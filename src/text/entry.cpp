/*
 * Runs text encryption and decryption through one shared procedure that differs only in the codec
 * and in how the filler text is treated. The status is reset first, then the text is trimmed, the
 * key is checked and `cse` decides whether the codec runs. A status other than kOk hands the
 * caller's own untrimmed text back.
 */
#include "component/status.hpp"
#include "keys/key_check.hpp"
#include "text/armour.hpp"
#include "text/message.hpp"

namespace skarnel::text {
namespace {

using Codec = String (*)(detail::ObjectState&, const String&, const String&, const String&);

// The procedure both text entry operations share around their codec.
String RunEntry(detail::ObjectState& obj, const String& text, const String& key, const String& pcc,
                Codec codec, bool filler_comes_back_empty) {
  String result;
  obj.ResetStatus();
  // The codec reads the trimmed text; an untrimmed one is passed as it is, without a copy.
  const std::u16string_view view = TrimmedView(text);
  String trimmed;
  // The filler replaces a blank text, so an empty `trimmed` below means that trimming removed
  // nothing, and `t` then refers to `text` itself.
  if (view.empty()) {
    trimmed = kFillerText;
  } else if (view.size() != text.size()) {
    trimmed = String(view);
  }
  const String& t = trimmed.empty() ? text : trimmed;

  if (keys::IsValidKey(key) == kFalse) {
    obj.KesmoReturnValue = component::status::kKeyRefused;
  } else {
    switch (obj.cse) {
      case kArmourNone:
        result = codec(obj, t, key, pcc);
        break;
      case kArmourValid:
        result = codec(obj, t, key, pcc);
        // Turns the filler of a blank text back into an empty one; under kArmourNone it is
        // returned as it is.
        if (filler_comes_back_empty && result == kFillerText) result.clear();
        break;
      case kArmourBadVersion:
        obj.KesmoReturnValue = component::status::kTextVersion;
        break;
      case kArmourIncomplete:
        obj.KesmoReturnValue = component::status::kTextArmour;
        break;
      default:
        break;
    }
  }
  component::SetReturnString(obj.KesmoReturnValue, obj.ErrorDetail, obj.KesmoReturnString);
  if (obj.KesmoReturnValue != component::status::kOk) result = text;
  return result;
}

}  // namespace

String EncDataSym(detail::ObjectState& obj, const String& text, const String& key,
                  const String& pcc) {
  return RunEntry(obj, text, key, pcc, &EncodeString, false);
}

String DecDataSym(detail::ObjectState& obj, const String& text, const String& key,
                  const String& pcc) {
  return RunEntry(obj, text, key, pcc, &DecodeString, true);
}

}  // namespace skarnel::text
