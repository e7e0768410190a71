// Encrypts an encrypted file's block window by window behind the coder and hands each window
// to the sink. On a block of more than one window this is a stage on a thread of its own,
// with two windows: the coder fills one while the other is encrypted and written. The stage
// holds a failure of the sink, raised at the next hand-on or by Finish. Dropping it without
// Finish waits for the window in hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cipher/cipher.hpp"
#include "engine/stage.hpp"
#include "file/format.hpp"

namespace skarnel::file {

class WindowCipher {
 public:
  WindowCipher(cipher::CipherState& cipher, const engine::ByteSink& sink, std::size_t window,
               bool threaded);

  std::span<std::uint8_t> First() { return windows_[0]; }
  // Takes `piece`, the start of the current window, and gives the window to go on in.
  std::span<std::uint8_t> HandOn(std::span<std::uint8_t> piece);
  // Waits until every window went to the sink; raises the sink's failure.
  void Finish() { stage_.Finish(); }

 private:
  std::array<std::vector<std::uint8_t>, 2> windows_;
  std::size_t current_ = 0;  // the coder's
  engine::Stage<std::span<std::uint8_t>> stage_;
};

}  // namespace skarnel::file
