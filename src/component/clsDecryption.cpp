/*
 * Puts one host-facing object over the cipher, text, key and file code. Calls that encrypt,
 * decrypt or report work on the single ObjectState the object owns, so a status, key or hook set
 * by one call is there for the next. SetKey readies the cipher that the byte array calls then use,
 * so it has to come before them. The helpers for names, key tests and header checks take only
 * their arguments and leave the state as it was.
 */
#include "skarnel/clsDecryption.hpp"

#include "cipher/cipher.hpp"
#include "component/file_entry.hpp"
#include "component/object_state.hpp"
#include "component/text_entry.hpp"
#include "compress/he3.hpp"
#include "file/file_ops.hpp"
#include "file/names.hpp"
#include "keys/entropy.hpp"
#include "keys/key_check.hpp"
#include "text/armour.hpp"
#include "text/message.hpp"

namespace skarnel {

// The state is made here and kept for the object's life, so the methods use state_ without a null
// test. This file includes the full ObjectState, which unique_ptr needs to delete it.
clsDecryption::clsDecryption() : state_(std::make_unique<detail::ObjectState>()) {}

// The state's memory is wiped as it is released.
clsDecryption::~clsDecryption() = default;

// The file engine calls return this same value, so it can be read again after them.
Integer clsDecryption::KesmoReturnValue() const {
  return state_->KesmoReturnValue;
}
void clsDecryption::KesmoReturnValue(Integer value) {
  state_->KesmoReturnValue = value;
}
// The engine sets this text at the end of a run. FileJob takes it as the message of a failed run,
// so read it before the object runs again.
String clsDecryption::KesmoReturnString() const {
  return state_->KesmoReturnString;
}
void clsDecryption::KesmoReturnString(const String& value) {
  state_->KesmoReturnString = value;
}
Boolean clsDecryption::AbortKesmoRun() const {
  return state_->AbortKesmoRun;
}
void clsDecryption::AbortKesmoRun(Boolean value) {
  state_->AbortKesmoRun = value;
}
Integer clsDecryption::cse() const {
  return state_->cse;
}
void clsDecryption::cse(Integer value) {
  state_->cse = value;
}

// The returned name alone is a poor test of success, since a failed run gives back Source;
// KesmoReturnValue has the status.
String clsDecryption::KesmoFile(const String& Source, const String& Target, std::u16string_view Key,
                                std::u16string_view PCC) {
  return component::KesmoFile(*state_, Source, Target, Key, PCC);
}

String clsDecryption::EncDataSym(const String& aText, std::u16string_view Key,
                                 std::u16string_view PCC) {
  return component::EncDataSym(*state_, aText, Key, PCC);
}

String clsDecryption::DecDataSym(const String& aText, std::u16string_view Key,
                                 std::u16string_view PCC) {
  return component::DecDataSym(*state_, aText, Key, PCC);
}

Integer clsDecryption::EncryptText(std::vector<std::uint8_t>& text, std::u16string_view Key,
                                   std::u16string_view PCC) {
  return component::EncryptText(*state_, text, Key, PCC);
}

Integer clsDecryption::DecryptText(std::vector<std::uint8_t>& message, std::u16string_view Key,
                                   std::u16string_view PCC) {
  return component::DecryptText(*state_, message, Key, PCC);
}

// Both byte array calls use this one cipher state, so a new key replaces the old one for encoding
// and decoding alike.
void clsDecryption::SetKey(std::u16string_view aKey, std::u16string_view aPCC) {
  cipher::SetKey(state_->cipher, aKey, aPCC);
}

void clsDecryption::EncodeByteArray(ByteArray& byteArray) {
  auto poll = state_->poll();
  cipher::EncodeByteArray(state_->cipher, byteArray, poll);
}

void clsDecryption::DecodeByteArray(ByteArray& byteArray) {
  auto poll = state_->poll();
  cipher::DecodeByteArray(state_->cipher, byteArray, poll);
}

// Works without state_, so the status of the last run stays readable after it.
Integer clsDecryption::CheckKesmoFile(const String& Source) {
  return file::CheckKesmoFile(Source);
}

String clsDecryption::EncodeString(const String& TextIn, std::u16string_view KeyString,
                                   std::u16string_view PCMstring) {
  return component::EncodeString(*state_, TextIn, KeyString, PCMstring);
}

String clsDecryption::DecodeString(const String& TextIn, std::u16string_view KeyString,
                                   std::u16string_view PCMstring) {
  return component::DecodeString(*state_, TextIn, KeyString, PCMstring);
}

Integer clsDecryption::CheckKesmoText(const String& TextIn) {
  return text::CheckKesmoText(TextIn);
}

// The pool and the last point belong to this object's state, so points fed to one object do not
// count for another.
void clsDecryption::RandomFeed(Single X, Single Y) {
  keys::RandomFeed(state_->RandomPool, state_->LastFeedPoint.x, state_->LastFeedPoint.y, X, Y);
}

Integer clsDecryption::KeyQuality(std::u16string_view aKey) {
  return keys::KeyQuality(aKey);
}
Boolean clsDecryption::FileExist(const String& filename) {
  return file::FileExist(filename);
}
String clsDecryption::GetFileExt(const String& strFile) {
  return file::GetFileExt(strFile);
}
String clsDecryption::GetFilePath(const String& strFile) {
  return file::GetFilePath(strFile);
}
String clsDecryption::CutFileExt(const String& strFile) {
  return file::CutFileExt(strFile);
}
String clsDecryption::CutFilePath(const String& strFile) {
  return file::CutFilePath(strFile);
}
Boolean clsDecryption::IsValidKey(std::u16string_view aKey) {
  return keys::IsValidKey(aKey);
}
String clsDecryption::TrimText(const String& aText) {
  return text::TrimText(aText);
}

// Replaces the whole set: a hook left empty in `hooks` is gone, even if it was set before.
void clsDecryption::SetHostHooks(HostHooks hooks) {
  state_->hooks = std::move(hooks);
}

// The engine gathers the result in a buffer of its own and moves it into `content` at the end, so
// input and output are both in memory for a while.
Integer clsDecryption::EncryptContent(std::vector<std::uint8_t>& content, const String& extension,
                                      std::u16string_view Key, std::u16string_view PCC) {
  return component::EncryptContent(*state_, content, extension, Key, PCC);
}

// `data` and `extension` change together in the job's last step, not piece by piece.
Integer clsDecryption::DecryptContent(std::vector<std::uint8_t>& data, String& extension,
                                      std::u16string_view Key, std::u16string_view PCC) {
  return component::DecryptContent(*state_, data, extension, Key, PCC);
}

// With `pending` given, a named output is handed over uncommitted and the caller must commit it;
// with null it is put in place within the call. Whatever `pending` held is dropped at the start,
// even if the run then fails.
Integer clsDecryption::EncryptFileTo(const FileInput& source, const FileOutput& output,
                                     const String& extension, std::u16string_view Key,
                                     std::u16string_view PCC, ExistingOutput existing,
                                     PendingOutput* pending) {
  return component::EncryptFileTo(*state_, source, output, extension, Key, PCC, existing, pending);
}

Integer clsDecryption::DecryptFileTo(const FileInput& source, const FileOutput& output,
                                     std::u16string_view Key, std::u16string_view PCC,
                                     ExistingOutput existing, PendingOutput* pending,
                                     String* extension) {
  // The extension is caught when the engine asks for the output, which is before the content is
  // decrypted. It waits in a local because the run can still fail after that.
  String stored;
  const auto output_for = [&](const String& found) {
    stored = found;
    return output;
  };
  const Integer status =
      component::DecryptFileTo(*state_, source, output_for, Key, PCC, existing, nullptr, pending);
  // On a failed run the caller's string keeps its old value.
  if (extension && status == 0) *extension = std::move(stored);
  return status;
}

}  // namespace skarnel
