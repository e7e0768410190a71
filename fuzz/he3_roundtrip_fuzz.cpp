// HuffmanEncode then HuffmanDecode gives the input back, with the status untouched. The first
// input byte says how many bytes (0 to 3) past the compressed length the buffer holds; they
// must not survive.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compress/he3.hpp"
#include "engine/poll.hpp"
#include "fuzz_support.hpp"

using namespace skarnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> buffer(data + 1, data + size);
  std::size_t extra = std::min<std::size_t>(data[0] & 3, buffer.size());
  const std::vector<std::uint8_t> input(buffer.begin(), buffer.end() - extra);
  Integer last_progress = 0;
  Boolean abort = kFalse;
  HostHooks hooks = fuzz::CheckedHooks();
  engine::Poll poll(last_progress, abort, hooks);

  fuzz::Expect([&] { compress::HuffmanEncode(buffer, static_cast<Long>(input.size()), poll); },
               fuzz::kNoErrors);
  fuzz::Check(buffer.size() >= 4 && buffer[0] == 0x48 && buffer[1] == 0x45 &&
                  (buffer[2] == 0x30 || buffer[2] == 0x33) && buffer[3] == 0x0D,
              "block without an identification");
  if (buffer[2] == 0x30) {
    fuzz::Check(buffer.size() == input.size() + 4, "stored block of the wrong length");
  }
  // Whether an empty block decodes to nothing or fails is the decoder's choice.
  if (input.empty()) return 0;

  Integer status = 0;
  fuzz::Expect(
      [&] { compress::HuffmanDecode(buffer, static_cast<Long>(buffer.size()), poll, status); },
      fuzz::kNoErrors);
  fuzz::Check(status == 0, "own block set a status");
  fuzz::Check(buffer == input, "round trip changed the bytes");
  return 0;
}
