/*
 * Turns byte counts into prefix codes, and codes back into a tree, in a fixed table whose nodes
 * link by index. BuildTree appends merged nodes behind the leaves, so its root comes last and
 * AssignCodes descends from there. InsertCode grows its tree from index 0 instead, so node_count
 * must already include the root.
 */
#include "compress/he3_tree.hpp"

#include "platform/errors.hpp"

namespace skarnel::compress {

namespace {

// The two free nodes to merge: the first two in index order, then every later node lighter
// than the heavier pick takes its place (A when both weigh the same).
void PickLightest(const NodeTable& nodes, int count, int& a, int& b) {
  a = -1;
  b = -1;
  for (int x = 0; x < count; ++x) {
    if (nodes[x].Parent != -1) continue;
    if (a < 0) {
      a = x;
    } else if (b < 0) {
      b = x;
    } else if (nodes[a].Weight >= nodes[b].Weight) {
      // With weights 5, 3, 4 the third arrives here and displaces the 5, leaving a at 4 and b at
      // 3: a need not be the lighter one.
      if (nodes[x].Weight < nodes[a].Weight) a = x;
    } else if (nodes[x].Weight < nodes[b].Weight) {
      b = x;
    }
  }
}

}  // namespace

BuiltTree BuildTree(const std::array<Long, 256>& frequency, NodeTable& nodes) {
  int count = 0;
  for (int v = 0; v < 256; ++v) {
    if (frequency[v] > 0) {
      nodes[count] = HuffNode{-1, -1, -1, static_cast<Integer>(v), frequency[v]};
      ++count;
    }
  }
  const int leaves = count;
  // 256 leaves and 255 merges take 511 of the 512 slots. A single leaf needs no merge and is
  // itself the root.
  for (int round = 1; round < leaves; ++round) {
    int a;
    int b;
    PickLightest(nodes, count, a, b);
    nodes[count] = HuffNode{-1, static_cast<Integer>(b), static_cast<Integer>(a), -1,
                            nodes[a].Weight + nodes[b].Weight};
    nodes[a].Parent = static_cast<Integer>(count);
    nodes[b].Parent = static_cast<Integer>(count);
    ++count;
  }
  return BuiltTree{count - 1, leaves};
}

void AssignCodes(const NodeTable& nodes, Integer node, BitCode prefix, CodeTable& codes) {
  const HuffNode& n = nodes[node];
  if (n.Symbol >= 0) {
    codes[n.Symbol] = prefix;
    return;
  }
  if (prefix.Length == kMaxCodeLength) platform::RaiseOverflow();
  BitCode longer = prefix;
  ++longer.Length;
  if (n.ZeroChild >= 0) AssignCodes(nodes, n.ZeroChild, longer, codes);
  // The 0 branch has to go first, while this bit is still clear; setting it then turns the same
  // copy into the prefix of the 1 branch.
  longer.SetBit(prefix.Length);
  if (n.OneChild >= 0) AssignCodes(nodes, n.OneChild, longer, codes);
}

void InsertCode(NodeTable& nodes, Long& node_count, std::uint8_t value, const BitCode& code) {
  int node = 0;
  for (int k = 0; k < code.Length; ++k) {
    Integer& child = code.Bit(k) ? nodes[node].OneChild : nodes[node].ZeroChild;
    if (child == -1) {
      if (node_count >= kNodeTableSize) platform::RaiseSubscriptOutOfRange();
      nodes[node_count] = HuffNode{static_cast<Integer>(node), -1, -1, -1, 0};
      child = static_cast<Integer>(node_count);
      ++node_count;
    }
    node = child;
  }
  nodes[node].Symbol = value;
}

}  // namespace skarnel::compress
