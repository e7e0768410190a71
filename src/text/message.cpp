#include "text/message.hpp"

#include <cstdint>
#include <vector>

#include "cipher/cipher.hpp"
#include "component/status.hpp"
#include "compress/he3.hpp"
#include "keys/entropy.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/wipe.hpp"
#include "text/base64.hpp"

namespace skarnel::text {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs `body`; an error that passes through leaves the default cursor restored.
template <class Body>
String RestoringCursorOnError(const component::Poll& poll, Body&& body) {
  try {
    return body();
  } catch (...) {
    poll.RestoreCursor();
    throw;
  }
}

// A byte array's bounds are Longs: a longer one overflows.
ByteArray ToByteArray(Bytes&& bytes) {
  platform::ToLong(static_cast<std::int64_t>(bytes.size()));
  return ByteArray(std::move(bytes));
}

// Salt, block and the salt's last two bytes.
Bytes AssemblePlaintext(const Bytes& salt, const Bytes& block) {
  Bytes plain;
  plain.reserve(salt.size() + block.size() + 2);
  plain.insert(plain.end(), salt.begin(), salt.end());
  plain.insert(plain.end(), block.begin(), block.end());
  plain.push_back(salt[salt.size() - 2]);
  plain.push_back(salt[salt.size() - 1]);
  return plain;
}

// The length of the salt when the trailer repeats its last two bytes; 0 otherwise.
std::size_t CheckedSaltLength(const Bytes& plain) {
  const std::size_t n = plain.size();
  if (n < 1) return 0;
  const std::size_t d = plain[0];
  if (d < 2 || d + 2 > n) return 0;
  if (plain[n - 1] != plain[d - 1] || plain[n - 2] != plain[d - 2]) return 0;
  return d;
}

}  // namespace

String EncodeString(detail::ObjectState& obj, const String& text, const String& key,
                    const String& pcc) {
  component::Poll poll = obj.poll();
  poll.ShowBusyCursor();
  return RestoringCursorOnError(poll, [&] {
    auto stop_aborted = [&] {
      obj.KesmoReturnValue = component::status::kEncodeAborted;
      poll.RestoreCursor();
      poll.ReportProgress(0);
      return String();
    };
    obj.AbortKesmoRun = kFalse;

    Bytes block = platform::KeyBytes(text);
    he3::HuffmanEncode(block, platform::ToLong(static_cast<std::int64_t>(block.size())), poll);
    if (poll.Aborted()) {
      platform::SecureWipe(block);
      return stop_aborted();
    }
    Bytes salt = keys::MakeSalt(obj.RandomPool, obj.cipher);
    ByteArray message = ToByteArray(AssemblePlaintext(salt, block));
    platform::SecureWipe(block);
    platform::SecureWipe(salt);

    cipher::SetKey(obj.cipher, key, pcc);
    cipher::EncodeByteArray(obj.cipher, message, poll);
    if (poll.Aborted()) {
      platform::SecureWipe(message.bytes());
      return stop_aborted();
    }
    String out = Base64EncodeBytes(message.bytes(), kMessageLineLength);
    poll.RestoreCursor();
    poll.ReportProgress(0);
    return out;
  });
}

String DecodeString(detail::ObjectState& obj, const String& text, const String& key,
                    const String& pcc) {
  obj.LastProgress = 0;
  component::Poll poll = obj.poll();
  poll.ShowBusyCursor();
  return RestoringCursorOnError(poll, [&] {
    auto stop = [&](Integer status) {
      obj.KesmoReturnValue = status;
      poll.ReportProgress(0);
      poll.RestoreCursor();
      return String();
    };
    obj.AbortKesmoRun = kFalse;

    ByteArray message = ToByteArray(Base64DecodeBytes(text));
    cipher::SetKey(obj.cipher, key, pcc);
    cipher::DecodeByteArray(obj.cipher, message, poll);
    Bytes& plain = message.bytes();
    if (poll.Aborted()) {
      platform::SecureWipe(plain);
      return stop(component::status::kDecodeAborted);
    }
    poll.RestoreCursor();

    const std::size_t salt_length = CheckedSaltLength(plain);
    if (salt_length == 0) {
      platform::SecureWipe(plain);
      return stop(component::status::kTextRefused);
    }
    Bytes block(plain.begin() + static_cast<std::ptrdiff_t>(salt_length), plain.end() - 2);
    platform::SecureWipe(plain);
    he3::HuffmanDecode(block, platform::ToLong(static_cast<std::int64_t>(block.size())), poll,
                       obj.KesmoReturnValue);
    if (poll.Aborted()) {
      platform::SecureWipe(block);
      return stop(component::status::kDecodeAborted);
    }
    String out = platform::TextOfBytes(block);
    platform::SecureWipe(block);
    poll.ReportProgress(0);
    poll.RestoreCursor();
    return out;
  });
}

}  // namespace skarnel::text
