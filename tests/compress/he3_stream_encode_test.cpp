// StreamEncoder over an input that reads otherwise in its coding pass than in its counting
// pass, as a file rewritten between its two reads does: the coder stays inside the windows
// it is given and the encoding fails, whatever the new bytes' codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/rarest_value.hpp"
#include "compress/he3_stream.hpp"
#include "he3_test_util.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {
namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 64;

struct Encoding {
  Bytes block;
  std::int32_t error = 0;
};

// The bytes of `pass`, handed on in pieces of at most 777 bytes.
struct PassInput final : engine::ByteSource {
  const Bytes* pass;
  explicit PassInput(const Bytes* bytes) : pass(bytes) {}
  std::int64_t Length() const override { return static_cast<std::int64_t>(pass->size()); }
  void ReadAt(std::int64_t, std::span<std::uint8_t>) override { ADD_FAILURE(); }
  void Read(std::int64_t first, std::int64_t n, const engine::ByteSink& sink) override {
    for (std::int64_t at = first; at < first + n; at += 777) {
      sink({pass->data() + at,
            static_cast<std::size_t>(std::min<std::int64_t>(777, first + n - at))});
    }
  }
};

// Counts `counted` and codes `coded`, into windows of `window` bytes (0: the whole block),
// each followed by guard bytes that must stay as they were.
Encoding EncodeTwoInputs(const Bytes& counted, const Bytes& coded, std::size_t window) {
  PassInput input(&counted);
  StreamEncoder encoder(static_cast<Long>(counted.size()), input);
  PollRecorder host;
  EXPECT_TRUE(encoder.Count(host.poll));
  input.pass = &coded;
  const auto size = window ? window : static_cast<std::size_t>(encoder.block_length());
  Bytes memory(size + kGuardBytes, kGuard);
  const std::span<std::uint8_t> span(memory.data(), size);
  Encoding result;
  try {
    EXPECT_TRUE(encoder.Encode(host.poll, span, [&](std::span<std::uint8_t> piece) {
      result.block.insert(result.block.end(), piece.begin(), piece.end());
      return span;
    }));
  } catch (const RuntimeError& e) {
    result.error = e.number();
    EXPECT_EQ(e.description(), u"the file changed while it was being read; nothing written");
  }
  EXPECT_EQ(std::count(memory.begin() + size, memory.end(), kGuard), kGuardBytes);
  return result;
}

TEST(He3StreamEncode, AChangedInputFailsInsideItsWindows) {
  std::mt19937 rng(11);
  for (std::size_t size : {std::size_t{5000}, std::size_t{300000}}) {
    // Sixteen values, one far commoner than the others: codes of 1 to 15 bits.
    const Bytes counted = SkewedInput(rng, size, 16, 0.6);
    Bytes no_code = counted;
    no_code[size / 2] = static_cast<std::uint8_t>(counted[0] ^ 0x80);  // not among the 16
    ASSERT_EQ(std::count(counted.begin(), counted.end(), no_code[size / 2]), 0);
    Bytes longer = counted;
    std::fill(longer.begin() + size / 2, longer.end(), RarestValue(counted));
    const Bytes shorter(size, counted[0] == RarestValue(counted) ? counted[1] : counted[0]);
    Bytes swapped = counted;
    std::swap_ranges(swapped.begin(), swapped.begin() + 100, swapped.end() - 100);

    struct Case {
      const char* name;
      const Bytes& coded;
      bool fails;
    };
    const Case cases[] = {
        {"the same bytes", counted, false},       {"swapped in place", swapped, false},
        {"a byte without a code", no_code, true}, {"longer codes", longer, true},
        {"shorter codes", shorter, true},
    };
    for (const Case& c : cases) {
      for (std::size_t window : {std::size_t{0}, std::size_t{65536}}) {
        SCOPED_TRACE(::testing::Message() << c.name << ", " << size << " bytes, window " << window);
        const Encoding encoding = EncodeTwoInputs(counted, c.coded, window);
        EXPECT_EQ(encoding.error, c.fails ? error_number::kSourceChanged : 0);
        // Bytes of the same counts make the block of the new order: the file layer must see
        // a swap itself.
        if (!c.fails) {
          EXPECT_EQ(encoding.block, Encoded(c.coded));
        }
      }
    }
  }
}

}  // namespace
}  // namespace skarnel::compress::testing
