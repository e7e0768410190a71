#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "component/poll.hpp"
#include "compress/he3.hpp"
#include "compress/he3_bits.hpp"
#include "compress/he3_buffer.hpp"
#include "compress/he3_data_coder.hpp"
#include "compress/he3_format.hpp"
#include "compress/he3_histogram.hpp"
#include "compress/he3_tree.hpp"
#include "platform/checked.hpp"
#include "platform/errors.hpp"

namespace skarnel::he3 {

namespace {

// From this input size on, counting and coding go two bytes to a table lookup.
constexpr Long kPairTablesFrom = 64 * 1024;

void WriteStoredForm(std::vector<std::uint8_t>& buffer, Long buffer_len) {
  buffer.resize(static_cast<std::size_t>(buffer_len));
  buffer.insert(buffer.begin(), kStoredId.begin(), kStoredId.end());
}

void WriteLong(std::uint8_t* p, Long v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(u >> (8 * k));
}

}  // namespace

void HuffmanEncode(std::vector<std::uint8_t>& buffer, Long buffer_len, component::Poll& poll) {
  if (buffer_len == 0) {
    buffer.assign(kStoredId.begin(), kStoredId.end());
    return;
  }
  if (buffer_len < 0) platform::RaiseSubscriptOutOfRange();
  const std::uint8_t* in = buffer.data();
  const auto available =
      static_cast<Long>(std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(buffer_len)));
  const double len = buffer_len;
  const bool pair_tables = buffer_len >= kPairTablesFrom;

  Histogram histogram(pair_tables);
  const bool counted = component::RunPolled(
      buffer_len, kCountingPollInterval, poll,
      [&](Long first, Long n) {
        if (n > available - first) platform::RaiseSubscriptOutOfRange();
        histogram.Add(in + first, n);
      },
      [&](Long i) { return i / len * 3; });
  if (!counted) return;
  const std::array<Long, 256> frequency = histogram.Counts();

  NodeTable nodes;
  const BuiltTree tree = BuildTree(frequency, nodes);
  CodeTable codes;
  AssignCodes(nodes, static_cast<Integer>(tree.root), BitCode{}, codes);

  std::int64_t data_bits = 0;
  std::int64_t code_bits = 0;
  for (int v = 0; v < 256; ++v) {
    data_bits += std::int64_t{frequency[v]} * codes[v].Length;
    code_bits += codes[v].Length;
  }
  const Long data_bytes = platform::ToLong(data_bits) / 8 + (data_bits % 8 != 0 ? 1 : 0);
  if (data_bytes == 0 || data_bytes > buffer_len) {
    WriteStoredForm(buffer, buffer_len);
    return;
  }

  // The checksum was taken while counting; its pass keeps its polls.
  const bool summed = component::RunPolled(
      buffer_len, kPassPollInterval, poll, [](Long, Long) {},
      [&](Long i) { return i / len * 3 + 3; });
  if (!summed) return;

  const std::size_t header_size = kPairsOffset + 2 * static_cast<std::size_t>(tree.leaves);
  const auto code_bytes = static_cast<std::size_t>((code_bits + 7) / 8);
  std::vector<std::uint8_t> block =
      NewBuffer(header_size + code_bytes + static_cast<std::size_t>(data_bytes));
  std::copy(kCodedId.begin(), kCodedId.end(), block.begin());
  block[kChecksumOffset] = histogram.Xor();
  WriteLong(&block[kLengthOffset], buffer_len);
  block[kValueCountOffset] = static_cast<std::uint8_t>(tree.leaves);
  block[kValueCountOffset + 1] = static_cast<std::uint8_t>(tree.leaves >> 8);
  std::size_t pair = kPairsOffset;
  for (int v = 0; v < 256; ++v) {
    if (codes[v].Length == 0) continue;
    block[pair++] = static_cast<std::uint8_t>(v);
    block[pair++] = codes[v].Length;
  }

  std::uint8_t* const code_start = block.data() + header_size;
  BitWriter code_writer(code_start, code_start + code_bytes);
  for (const BitCode& code : codes) {
    if (code.Length > 0) code_writer.Put(code.Bits[0], code.Length);
  }
  code_writer.Finish();

  DataCoder coder(codes, pair_tables, code_start + code_bytes, block.data() + block.size());
  const bool coded = component::RunPolled(
      buffer_len, kPassPollInterval, poll, [&](Long first, Long n) { coder.Put(in + first, n); },
      [&](Long i) { return i / len * 44 + 3 + 3; });
  if (!coded) return;
  coder.Finish();

  buffer = std::move(block);
}

}  // namespace skarnel::he3
