/*
 * Seals and opens text messages in place in the caller's buffer. Sealing compresses the text,
 * wraps the block in the salt and its trailer, then keys the cipher and encrypts; opening runs the
 * stages backwards and checks the trailer before it decompresses. The abort flag, cipher state and
 * poll come from the shared RunContext, and the poll is asked for an abort after the compression
 * stage and after the cipher stage. An abort or a refused trailer wipes and empties the buffer,
 * while an exception is passed on.
 */
#include "text/message.hpp"

#include <cstring>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "engine/status.hpp"
#include "keys/entropy.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/wipe.hpp"
#include "text/base64.hpp"

namespace skarnel::text {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace status = engine::status;

// Runs `body`; an error that passes through leaves the default cursor restored.
template <class Body>
engine::Outcome RestoringCursorOnError(const engine::Poll& poll, Body&& body) {
  try {
    return body();
  } catch (...) {
    poll.RestoreCursor();
    throw;
  }
}

Long LengthOf(const Bytes& bytes) {
  return platform::ToLong(static_cast<std::int64_t>(bytes.size()));
}

// A byte array's bounds are Longs: a longer one overflows.
ByteArray ToByteArray(Bytes&& bytes) {
  // Called for its overflow error alone, which is raised before the bytes are moved out of the
  // caller's vector.
  LengthOf(bytes);
  return ByteArray(std::move(bytes));
}

void WipeAndClear(Bytes& bytes) {
  platform::SecureWipe(bytes);
  bytes.clear();
}

// Salt, block and the salt's last two bytes.
Bytes AssemblePlaintext(const Bytes& salt, const Bytes& block) {
  Bytes plain;
  plain.reserve(salt.size() + block.size() + 2);
  plain.insert(plain.end(), salt.begin(), salt.end());
  plain.insert(plain.end(), block.begin(), block.end());
  // Needs a salt of at least two bytes, or the unsigned index would wrap.
  plain.push_back(salt[salt.size() - 2]);
  plain.push_back(salt[salt.size() - 1]);
  return plain;
}

// The length of the salt when the trailer repeats its last two bytes; 0 otherwise.
std::size_t CheckedSaltLength(const Bytes& plain) {
  const std::size_t n = plain.size();
  if (n < 1) return 0;
  const std::size_t d = plain[0];
  // The salt needs two bytes to compare and the trailer two more behind it: with d = 32, a
  // plaintext under 34 bytes is refused before plain[31] is read.
  if (d < 2 || d + 2 > n) return 0;
  if (plain[n - 1] != plain[d - 1] || plain[n - 2] != plain[d - 2]) return 0;
  return d;
}

// Keeps what lies between the first `front` and the last `back` bytes, in place; the bytes
// dropped and the ones left behind the new end are wiped.
void KeepBetween(Bytes& bytes, std::size_t front, std::size_t back) {
  // `front` + `back` must not exceed the size, or this unsigned subtraction wraps; the d + 2 <= n
  // test in CheckedSaltLength ensures it. With 10 bytes, front 3 and back 2, bytes 3 to 7 move to
  // 0 to 4, and 5 to 9 are wiped.
  const std::size_t kept = bytes.size() - front - back;
  platform::SecureWipe(bytes.data(), front);
  std::memmove(bytes.data(), bytes.data() + front, kept);
  platform::SecureWipe(bytes.data() + kept, front + back);
  bytes.resize(kept);
}

}  // namespace

engine::Outcome SealText(engine::RunContext& run, Bytes& buffer, std::u16string_view key,
                         std::u16string_view pcc) {
  engine::Poll& poll = run.poll;
  poll.ShowBusyCursor();
  return RestoringCursorOnError(poll, [&] {
    auto stop_aborted = [&] {
      poll.RestoreCursor();
      poll.ReportProgress(0);
      return engine::Outcome{.status = status::kEncodeAborted, .detail = {}};
    };
    run.abort = kFalse;

    compress::HuffmanEncode(buffer, LengthOf(buffer), poll);
    if (poll.Aborted()) {
      WipeAndClear(buffer);
      return stop_aborted();
    }
    Bytes salt = keys::MakeSalt(run.random_pool, run.cipher);
    ByteArray message = ToByteArray(AssemblePlaintext(salt, buffer));
    WipeAndClear(buffer);
    platform::SecureWipe(salt);

    cipher::SetKey(run.cipher, key, pcc);
    cipher::EncodeByteArray(run.cipher, message, poll);
    // Moved back before the abort check, so that the wipe covers the partly encrypted message.
    buffer = std::move(message.bytes());
    if (poll.Aborted()) {
      WipeAndClear(buffer);
      return stop_aborted();
    }
    poll.RestoreCursor();
    poll.ReportProgress(0);
    return engine::Outcome{};
  });
}

engine::Outcome OpenMessage(engine::RunContext& run, Bytes& buffer, std::u16string_view key,
                            std::u16string_view pcc) {
  engine::Poll& poll = run.poll;
  // Starts from 0 because a progress value is reported only when it differs from the last one.
  poll.LastProgress() = 0;
  poll.ShowBusyCursor();
  return RestoringCursorOnError(poll, [&] {
    auto stop = [&](Integer code) {
      WipeAndClear(buffer);
      poll.ReportProgress(0);
      poll.RestoreCursor();
      return engine::Outcome{.status = code, .detail = {}};
    };
    run.abort = kFalse;

    ByteArray message = ToByteArray(std::move(buffer));
    cipher::SetKey(run.cipher, key, pcc);
    cipher::DecodeByteArray(run.cipher, message, poll);
    buffer = std::move(message.bytes());
    if (poll.Aborted()) return stop(status::kDecodeAborted);
    poll.RestoreCursor();

    const std::size_t salt_length = CheckedSaltLength(buffer);
    if (salt_length == 0) return stop(status::kTextRefused);
    KeepBetween(buffer, salt_length, 2);
    Integer checksum_status = status::kOk;
    compress::HuffmanDecode(buffer, LengthOf(buffer), poll, checksum_status);
    if (poll.Aborted()) return stop(status::kDecodeAborted);
    poll.ReportProgress(0);
    poll.RestoreCursor();
    return engine::Outcome{.status = checksum_status, .detail = {}};
  });
}

}  // namespace skarnel::text
