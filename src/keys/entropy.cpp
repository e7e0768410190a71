/*
 * Collects host coordinates into a bounded pool and makes salts from that pool and the random
 * generator. The pool affects both the salt's length and the keys that scramble its body.
 */
#include "keys/entropy.hpp"

#include <cmath>

#include "cipher/cipher.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/random.hpp"

namespace skarnel::keys {
namespace {

constexpr int kScramblePasses = 16;
constexpr std::size_t kPassKeyLength = 16;

// floor(r * range) for a fresh draw r; exact, since a Single times a small integer fits a
// double.
int Draw(int range) {
  return static_cast<int>(std::floor(static_cast<double>(platform::NextRandom()) * range));
}

}  // namespace

void RandomFeed(platform::SecretString& pool, Single& last_x, Single& last_y, Single x, Single y) {
  if (x == last_x && y == last_y) return;
  last_x = x;
  last_y = y;
  Long rx = platform::RoundToLong(x);
  Long ry = platform::RoundToLong(y);
  // Only the low byte is kept: 300 and 5 give 297, stored as 41.
  pool.push_back(platform::CharOfByte(static_cast<std::uint8_t>((rx ^ ry) & 255)));
  if (pool.size() > kPoolCapacity) pool.erase(0, 1);
}

std::vector<std::uint8_t> MakeSalt(std::u16string_view pool, cipher::CipherState& cipher) {
  platform::ReseedRandom();
  platform::SecretBytes pool_bytes(pool.size());
  platform::KeyBytesInto(pool, pool_bytes.data());

  // The draw gives 32 to 255 before the pool is mixed in.
  int length = Draw(224) + 32;
  for (std::uint8_t b : pool_bytes) length ^= b;
  while (length > 255) length -= 224;
  // XOR with bytes can bring the length down to 0 to 31, which moves to 224 to 255: 40 XOR 45 is
  // 5, giving 229.
  if (length < 32) length += 224;

  std::vector<std::uint8_t> salt(static_cast<std::size_t>(length));
  salt[0] = static_cast<std::uint8_t>(length);
  for (std::size_t k = 1; k < salt.size(); ++k) salt[k] = static_cast<std::uint8_t>(Draw(256));

  std::uint8_t* body = salt.data() + 1;
  const std::size_t body_len = salt.size() - 1;
  std::size_t q = 0;  // pool position, kept across passes
  platform::SecretString pass_key(kPassKeyLength, u'\0');
  for (int pass = 1; pass <= kScramblePasses; ++pass) {
    for (char16_t& c : pass_key) {
      int v = Draw(256);
      // An empty pool leaves the key to the generator alone.
      if (!pool_bytes.empty()) {
        v ^= pool_bytes[q];
        if (++q == pool_bytes.size()) q = 0;
      }
      c = platform::CharOfByte(static_cast<std::uint8_t>(v));
    }
    cipher::SetKey(cipher, pass_key, u"");
    // Passes 3, 6, 9, 12 and 15 decrypt, the other eleven encrypt; the length byte stays outside
    // both.
    if (pass % 3 != 0) {
      cipher::EncryptRun(cipher, body, body_len);
    } else {
      cipher::DecryptRun(cipher, body, body, body_len);
    }
  }
  return salt;
}

}  // namespace skarnel::keys
