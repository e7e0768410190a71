// clsDecryption: the component's one class.
//
// An object encrypts texts into Base64 text messages and files into the encrypted file
// format, with the stream cipher and HE3 compression. Members 1 to 27 below are the
// interface in its order; the properties are the get/set pairs 1 to 8. The entry operations
// (KesmoFile, EncDataSym, DecDataSym) end with a status in KesmoReturnValue and its message
// in KesmoReturnString; every other failure reaches the caller as a RuntimeError.
//
// After the interface come the C++ host's extras: installing host hooks, and the file
// format engine over byte buffers, native paths and streams that a host with names of its
// own uses.
//
// REQUIRES: an object is used by one thread at a time, and no operation is started on it
// from inside a hook while another one runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "skarnel/export.h"
#include "skarnel/hooks.hpp"
#include "skarnel/pending_output.hpp"
#include "skarnel/streams.hpp"
#include "skarnel/types.hpp"

namespace skarnel {

namespace detail {
struct ObjectState;
struct ObjectAccess;  // the library's own calls on the object's state
}  // namespace detail

class SKARNEL_CXX_API clsDecryption {
 public:
  clsDecryption();
  ~clsDecryption();  // wipes the cipher state
  clsDecryption(const clsDecryption&) = delete;
  clsDecryption& operator=(const clsDecryption&) = delete;

  // 1-8: properties. Plain values: a set stores its argument unchanged.
  Integer KesmoReturnValue() const;
  void KesmoReturnValue(Integer value);
  String KesmoReturnString() const;
  void KesmoReturnString(const String& value);
  Boolean AbortKesmoRun() const;
  void AbortKesmoRun(Boolean value);
  Integer cse() const;
  void cse(Integer value);

  // 9: encrypts a plain file or decrypts an encrypted one, by CheckKesmoFile. Returns the
  // written file's name when the status ends as 0, Source otherwise.
  String KesmoFile(const String& Source, const String& Target, std::u16string_view Key,
                   std::u16string_view PCC);
  // 10, 11: the text entry operations; they return aText unchanged when the status is not 0.
  String EncDataSym(const String& aText, std::u16string_view Key, std::u16string_view PCC);
  String DecDataSym(const String& aText, std::u16string_view Key, std::u16string_view PCC);
  // 12-14: the cipher. SetKey keys it; the byte-array transforms work in place from the
  // current state, polling every 5000 bytes.
  void SetKey(std::u16string_view aKey, std::u16string_view aPCC);
  void EncodeByteArray(ByteArray& byteArray);
  void DecodeByteArray(ByteArray& byteArray);
  // 15: 0 plain, 1 encrypted (starts with the banner), 2 bad version (named .zqk, no banner).
  Integer CheckKesmoFile(const String& Source);
  // 16, 17: text message encode and decode, without status reset or message.
  String EncodeString(const String& TextIn, std::u16string_view KeyString,
                      std::u16string_view PCMstring);
  String DecodeString(const String& TextIn, std::u16string_view KeyString,
                      std::u16string_view PCMstring);
  // 18: 0 no armour, 1 valid, 2 bad version line, 3 incomplete.
  Integer CheckKesmoText(const String& TextIn);
  // 19: feeds a point observed by the host into the entropy pool.
  void RandomFeed(Single X, Single Y);
  // 20: key strength, 0 to 100.
  Integer KeyQuality(std::u16string_view aKey);
  // 21-25: file names, with "." and "\" as the only separators.
  Boolean FileExist(const String& filename);
  String GetFileExt(const String& strFile);
  String GetFilePath(const String& strFile);
  String CutFileExt(const String& strFile);
  String CutFilePath(const String& strFile);
  // 26, 27.
  Boolean IsValidKey(std::u16string_view aKey);
  String TrimText(const String& aText);

  // --- C++ host extras, outside the interface ---

  // Installs the host's hooks; until then every hook does nothing.
  void SetHostHooks(HostHooks hooks);

  // EncDataSym and DecDataSym over bytes, for long texts: no UTF-16 copy, and each stage lets
  // go of its input as soon as the next holds it. EncryptText takes the text's KeyBytes and
  // leaves the message body's characters one byte each (ASCII, so UTF-8 too); DecryptText
  // takes a body's characters as UTF-8 (or one byte each) and leaves the text's KeyBytes. The
  // status, the message and `cse` work as in EncDataSym and DecDataSym; the buffer is left
  // empty whenever the status is not 0. Returns the status.
  Integer EncryptText(std::vector<std::uint8_t>& text, std::u16string_view Key,
                      std::u16string_view PCC);
  Integer DecryptText(std::vector<std::uint8_t>& message, std::u16string_view Key,
                      std::u16string_view PCC);

  // The file format engine. Each call behaves like an entry operation: it resets the status,
  // ErrorDetail and the message, and ends with KesmoReturnValue and KesmoReturnString set.
  // The key is not judged here (use IsValidKey); progress, yields and abort work as in
  // KesmoFile.
  //
  // EncryptContent turns the whole content of a plain file into the encrypted file, storing
  // `extension` (without its dot) in its header. Statuses 0, 11, 12.
  Integer EncryptContent(std::vector<std::uint8_t>& content, const String& extension,
                         std::u16string_view Key, std::u16string_view PCC);
  // DecryptContent turns an encrypted file back into its content and stored extension.
  // `data` is changed only on status 0. Statuses 0, 5, 21, 22, 23.
  Integer DecryptContent(std::vector<std::uint8_t>& data, String& extension,
                         std::u16string_view Key, std::u16string_view PCC);
  // The same over native paths or streams (skarnel/streams.hpp), in memory of a few MiB
  // whatever the file's length. A named output is written to a new file in its directory
  // that has no name (on file systems without unnamed files: a name only its owner can read)
  // until it is complete and flushed, so a reader never sees a partial file, a failure leaves
  // every existing file as it was, and a killed process leaves nothing behind. It takes the
  // permission bits and modification time of a named `source` (and, when running as root, its
  // owner and group) before it shows under its name. The source is never deleted here. With
  // `pending` the call stops short of the flush and rename and hands the finished output over
  // in it:
  // status 0 then means the output is complete, and it is in place once committed. What
  // `pending` held before is dropped; a stream output leaves it empty.
  Integer EncryptFileTo(const FileInput& source, const FileOutput& output, const String& extension,
                        std::u16string_view Key, std::u16string_view PCC, ExistingOutput existing,
                        PendingOutput* pending = nullptr);
  // On status 0 `extension` receives the extension the file stores. A host that names the
  // output by it plans the file with FileJob (skarnel/files.hpp).
  Integer DecryptFileTo(const FileInput& source, const FileOutput& output, std::u16string_view Key,
                        std::u16string_view PCC, ExistingOutput existing,
                        PendingOutput* pending = nullptr, String* extension = nullptr);

 private:
  friend struct detail::ObjectAccess;
  std::unique_ptr<detail::ObjectState> state_;
};

}  // namespace skarnel
