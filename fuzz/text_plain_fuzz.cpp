// DecDataSym on messages whose decrypted bytes are the input: the input is encrypted with the
// fixed key and written as Base64 lines, so the fuzzer steers the salt, body and trailer that
// the decoder checks. A message is refused with 33 exactly when its salt length or trailer is
// wrong; otherwise it gives what DecompressString gives for its body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "engine/poll.hpp"
#include "fuzz_support.hpp"
#include "platform/codepage.hpp"
#include "skarnel/clsDecryption.hpp"
#include "text/base64.hpp"

using namespace skarnel;

namespace {

// The salt and trailer test of a decrypted message.
bool SaltAndTrailerHold(const std::vector<std::uint8_t>& p) {
  std::size_t n = p.size();
  if (n < 1) return false;
  std::size_t d = p[0];
  return d >= 2 && d + 2 <= n && p[n - 1] == p[d - 1] && p[n - 2] == p[d - 2];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty message would be replaced by the filler text before decoding.
  if (size == 0) return 0;
  const std::vector<std::uint8_t> plain(data, data + size);
  std::vector<std::uint8_t> sealed = plain;
  cipher::CipherState cipher;
  cipher::SetKey(cipher, fuzz::kKey, fuzz::kPcc);
  cipher::EncryptRun(cipher, sealed.data(), sealed.size());
  const String message = text::Base64Encode(platform::TextOfBytes(sealed), 60);

  clsDecryption obj;
  obj.SetHostHooks(fuzz::CheckedHooks());
  String result;
  bool returned = fuzz::Expect([&] { result = obj.DecDataSym(message, fuzz::kKey, fuzz::kPcc); },
                               fuzz::kDecodeErrors);
  if (!SaltAndTrailerHold(plain)) {
    fuzz::Check(returned && obj.KesmoReturnValue() == 33 && result == message,
                "a bad salt or trailer not refused with 33");
    return 0;
  }

  std::size_t d = plain[0];
  const String body = platform::TextOfBytes(std::span(plain).subspan(d, plain.size() - d - 2));
  Integer last_progress = 0;
  Boolean abort = kFalse;
  HostHooks hooks;
  engine::Poll poll(last_progress, abort, hooks);
  Integer expected_status = 0;
  String expected;
  bool decompressed =
      fuzz::Expect([&] { expected = compress::DecompressString(body, poll, expected_status); },
                   fuzz::kDecodeErrors);
  fuzz::Check(returned == decompressed, "failed where the body's decompression did not");
  if (!returned) return 0;
  fuzz::Check(obj.KesmoReturnValue() == expected_status, "status differs from the body's");
  fuzz::Check(result == (expected_status == 0 ? expected : message),
              "result differs from the body's decompression");
  return 0;
}
