// The encrypted file layout, streamed in chunks. After the plain 29-byte banner, one cipher
// stream runs to the end of the file: the salt (its first byte is its length), the stored
// extension with a 0 terminator, the HE3 block of the content, and two trailer bytes that
// repeat the salt's last two bytes.
//
// SealContent and OpenContent run on the run context's cipher with its poll steps
// (progress, yields, abort). They raise run-time errors and leave statuses, cursors and the
// final progress report to their callers. Both read their input in chunks and hand their
// output on while they work, in memory of a few chunks whatever the file's length; the
// polls, errors and results stay those of the whole-buffer run. docs/design.md shows the
// threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/bytes.hpp"
#include "engine/run_context.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

using ::skarnel::kFileBanner;
inline constexpr std::size_t kBannerLength = 29;

// The banner's KeyBytes.
std::span<const std::uint8_t, kBannerLength> BannerBytes();

// The longest encrypted file that a reader takes: its offsets and lengths are signed 32-bit.
inline constexpr std::int64_t kLongestEncryptedFile = 2147483647;

// Encrypts `content` into an encrypted file for `sink`, reading it twice, in memory of a few
// chunks whatever its length; false when aborted. The sink takes the file while it is made:
// banner, header, the block in stretches as they are encrypted, then the trailer; what it
// received counts only once SealContent has returned true. On a block of more than one
// window it takes the block on a worker thread while the host's hooks run on the caller's,
// one call at a time; a failure it raises ends the call at the next window or at the end.
// `extension` (stored without a dot) must hold no "." and no 0 character. An output that a
// reader could not take back fails with overflow after the counting pass, before any cipher
// work. Content that does not read the same in both passes, or whose file changed
// (`RequireUnchanged`) by the end of the second, fails with "the file changed while it was
// being read". `salt_note` (at most kLongestSaltNote bytes) takes the place of the salt's
// first random bytes after its length: every reader skips them.
inline constexpr std::size_t kLongestSaltNote = 29;
bool SealContent(engine::RunContext& run, engine::ByteSource& content, const String& extension,
                 std::u16string_view key, std::u16string_view pcc, const engine::ByteSink& sink,
                 std::span<const std::uint8_t> salt_note = {});

enum class Opened {
  kContent,     // the sink holds the content, `extension` the stored extension
  kAborted,     // AbortKesmoRun was set at a poll step
  kRefused,     // the salt does not fit, the extension holds a ".", or the trailer differs
  kNotDecoded,  // the decompressor's checksum failed (status 5)
};

// The header of an encrypted file, decrypted.
struct DecryptedHeader {
  Long total = 0;       // the file's length
  std::uint8_t s1 = 0;  // the salt's last two bytes, which the trailer repeats
  std::uint8_t s2 = 0;
  String extension;  // the stored extension
  Integer block_start = 0;
  std::vector<std::uint8_t> salt;  // its bytes after the length, the last two included
};

// Reads the file's first bytes, keys `cipher` and decrypts the salt and the stored
// extension; nothing when the salt does not fit or the extension holds a ".". Raises the
// read's failure, subscript out of range past the file's end and overflow past the header's
// reach (offsets are 16-bit).
std::optional<DecryptedHeader> DecryptHeader(cipher::CipherState& cipher,
                                             engine::ByteSource& source, std::u16string_view key,
                                             std::u16string_view pcc);

// Whether `source` ends before its HE3 block says it should, with `key` and `pcc` (those a
// decryption failed with): its header decrypts to an accepted one, the block opens with the
// coded form's identification, and the lengths that follow need more bytes than the file
// holds before its trailer. A stored block carries no length, so it never tells. Never
// raises; reads only the file's first bytes.
bool EndsBeforeItsBlock(engine::ByteSource& source, std::u16string_view key,
                        std::u16string_view pcc);

// Decrypts an encrypted file chunk by chunk, in memory of a few chunks whatever its length.
// Once the header is read and accepted, `start` gets the stored extension, before the first
// byte, so that the output can be made ready; the content then goes to `sink` as it is
// decoded. Neither may raise, and what the sink received counts only once OpenContent has
// returned kContent. On a long block the sink runs on a worker thread while the host's hooks
// run on the caller's: one call at a time, all of them over before OpenContent returns.
// `refused`, asked on the caller's thread at each poll step of the cipher, tells that the
// sink takes nothing more: the call then fails there with "Device I/O error".
Opened OpenContent(engine::RunContext& run, engine::ByteSource& source, String& extension,
                   std::u16string_view key, std::u16string_view pcc, const engine::ByteSink& sink,
                   const std::function<void(const String& extension)>& start = nullptr,
                   const std::function<bool()>& refused = nullptr);

}  // namespace skarnel::file
