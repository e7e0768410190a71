// The cipher's rate through the public interface, in a form that builds anywhere the library
// does (natively, and as a web module run by Node): SetKey, then EncodeByteArray and
// DecodeByteArray over 64 MiB, the best of three runs each, in MB/s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "skarnel/clsDecryption.hpp"

int main() {
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  skarnel::ByteArray bytes(std::vector<std::uint8_t>(kBytes, 0x5a));
  skarnel::clsDecryption obj;
  double best[2] = {1e9, 1e9};
  for (int run = 0; run < 3; ++run) {
    for (int direction = 0; direction < 2; ++direction) {
      obj.SetKey(u"a key for measuring only, 2026", u"");
      const auto start = Clock::now();
      direction == 0 ? obj.EncodeByteArray(bytes) : obj.DecodeByteArray(bytes);
      const std::chrono::duration<double> took = Clock::now() - start;
      best[direction] = std::min(best[direction], took.count());
    }
  }
  std::printf("cipher: encrypt %.0f MB/s, decrypt %.0f MB/s\n", kBytes / best[0] / 1e6,
              kBytes / best[1] / 1e6);
  return bytes.bytes()[0] == 0x5a ? 0 : 1;
}
