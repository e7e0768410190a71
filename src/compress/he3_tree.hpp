// The coding tree of HE3: built from byte counts by the compressor, rebuilt from the codes
// of a block by the decompressor.
#pragma once

#include <array>
#include <cstdint>

#include "compress/he3_format.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress {

struct BuiltTree {
  int root = 0;
  int leaves = 0;
};

// Leaves for the values with a count above 0 in ascending order, then one merge per round
// of the two lightest free nodes (first found is the 0 branch). REQUIRES: some count > 0.
BuiltTree BuildTree(const std::array<Long, 256>& frequency, NodeTable& nodes);

// Stores in `codes` the path from `node` down to every leaf below it, each prefixed by
// `prefix`. A code longer than 255 bits raises overflow.
void AssignCodes(const NodeTable& nodes, Integer node, BitCode prefix, CodeTable& codes);

// Walks `code` from the root (node 0), creating missing children at index `node_count`
// (subscript out of range past the table's end), and marks the node reached with `value`.
void InsertCode(NodeTable& nodes, Long& node_count, std::uint8_t value, const BitCode& code);

}  // namespace skarnel::compress
