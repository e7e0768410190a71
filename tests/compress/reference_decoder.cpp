/*
 * Decodes a Huffman block in place: checks the identification, reads code lengths and code bits,
 * builds a tree from them, walks it bit by bit and compares the checksum. Block reads go through
 * Reader, so a header cut short raises an error. Decoded bytes gather in a separate vector that
 * replaces the buffer last, so an aborted run leaves the block as it was.
 */
#include "reference_decoder.hpp"

#include <algorithm>

#include "platform/errors.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress::testing {

namespace {

// Children are indexes into the node vector, since pointers would dangle when it grows; -1 means
// none.
struct Node {
  int one = -1;
  int zero = -1;
  int symbol = -1;
};

struct Reader {
  const std::vector<std::uint8_t>& buffer;
  Long buffer_len;

  std::uint8_t At(std::int64_t i) const {
    if (i < 0 || i >= buffer_len || i >= static_cast<std::int64_t>(buffer.size())) {
      platform::RaiseSubscriptOutOfRange();
    }
    return buffer[static_cast<std::size_t>(i)];
  }
};

}  // namespace

void ReferenceDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, engine::Poll& poll,
                     Integer& status) {
  const Reader r{buffer, buffer_len};
  const std::uint8_t id[4] = {r.At(0), r.At(1), r.At(2), r.At(3)};
  if (id[0] == 0x48 && id[1] == 0x45 && id[2] == 0x30 && id[3] == 0x0D) {
    std::vector<std::uint8_t> out;
    for (Long i = 4; i < buffer_len; ++i) out.push_back(r.At(i));
    buffer = out;
    return;
  }
  if (!(id[0] == 0x48 && id[1] == 0x45 && id[2] == 0x33 && id[3] == 0x0D)) {
    throw RuntimeError(error_number::kComponentBase, u"HuffmanDecode()", u"identification");
  }
  const std::uint8_t checksum = r.At(4);
  const Long n = static_cast<Long>(r.At(5) | (r.At(6) << 8) | (r.At(7) << 16) |
                                   (static_cast<std::uint32_t>(r.At(8)) << 24));
  // An empty HE3 block returns with its header still in the buffer.
  if (n == 0) return;
  if (n < 0) platform::RaiseSubscriptOutOfRange();
  const auto count = static_cast<Integer>(r.At(9) | (r.At(10) << 8));

  int lengths[256] = {};
  for (int k = 0; k < count; ++k) lengths[r.At(11 + 2 * k)] = r.At(12 + 2 * k);
  std::vector<int> bits[256];
  std::int64_t bit = 8 * (11 + 2 * std::int64_t{count});
  for (int v = 0; v < 256; ++v) {
    // Code bits follow the order of byte values, not of the table, lowest bit first: 0D gives 1,
    // 0, 1, 1, 0.
    for (int k = 0; k < lengths[v]; ++k, ++bit) bits[v].push_back((r.At(bit / 8) >> (bit % 8)) & 1);
  }
  // Data starts on a whole byte: with three table entries and five code bits, bit is 141 and the
  // data starts at byte 18.
  const std::int64_t data_start = (bit + 7) / 8;

  std::vector<Node> nodes(1);
  for (int v = 0; v < 256; ++v) {
    if (lengths[v] == 0) continue;
    int node = 0;
    for (int b : bits[v]) {
      int child = b ? nodes[node].one : nodes[node].zero;
      if (child == -1) {
        if (nodes.size() == 512) platform::RaiseSubscriptOutOfRange();
        child = static_cast<int>(nodes.size());
        (b ? nodes[node].one : nodes[node].zero) = child;
        nodes.emplace_back();
      }
      node = child;
    }
    nodes[node].symbol = v;
  }

  std::vector<std::uint8_t> out;
  int node = 0;
  bool complete = false;
  for (std::int64_t q = data_start; q < buffer_len && !complete; ++q) {
    const std::uint8_t byte = r.At(q);
    for (int k = 0; k < 8 && !complete; ++k) {
      const int next = ((byte >> k) & 1) ? nodes[node].one : nodes[node].zero;
      if (next < 0) platform::RaiseSubscriptOutOfRange();
      node = next;
      if (nodes[node].symbol >= 0) {
        out.push_back(static_cast<std::uint8_t>(nodes[node].symbol));
        complete = static_cast<Long>(out.size()) == n;
        node = 0;
      }
    }
    // The walk reports up to 95 percent, yet the checksum pass below starts again at 50.
    if (!complete && (q + 1) % 10000 == 0 &&
        poll.Step(static_cast<double>(q + 1) / buffer_len * 50 + 45)) {
      return;
    }
  }

  std::uint8_t x = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    x ^= out[i];
    if (i % 10000 == 0 && poll.Step(static_cast<double>(i) / out.size() * 50 + 5 + 45)) return;
  }
  // Data that runs out early still yields the bytes decoded so far, with status 5. On success
  // status keeps the caller's value.
  if (x != checksum || static_cast<Long>(out.size()) < n) status = 5;
  buffer = out;
}

}  // namespace skarnel::compress::testing
