#include "file/window_cipher.hpp"

namespace skarnel::file {

WindowCipher::WindowCipher(cipher::CipherState& cipher, const engine::ByteSink& sink,
                           std::size_t window, bool threaded)
    : stage_(1, threaded, [&cipher, &sink](std::span<std::uint8_t>& piece) {
        cipher::EncryptRun(cipher, piece.data(), piece.size());
        sink(piece);
      }) {
  windows_[0].resize(window);
  if (stage_.threaded()) windows_[1].resize(window);
}

std::span<std::uint8_t> WindowCipher::HandOn(std::span<std::uint8_t> piece) {
  // The window before is over, and its failure raised, before this one goes.
  stage_.Finish();
  stage_.Push(piece);
  if (stage_.threaded()) current_ ^= 1;
  return windows_[current_];
}

}  // namespace skarnel::file
