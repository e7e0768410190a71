// Encrypts an encrypted file's block window by window behind the coder and hands each window
// to the sink. On a block of more than one window this runs on a worker thread with two
// windows: the coder fills one while the other is encrypted and written. The worker holds a
// failure of the sink, raised at the next hand-on or by Finish. Dropping it without Finish
// waits for the window in hand.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "cipher/cipher.hpp"
#include "file/format.hpp"

namespace skarnel::file {

class WindowCipher {
 public:
  WindowCipher(cipher::CipherState& cipher, const PieceSink& sink, std::size_t window,
               bool threaded);
  ~WindowCipher();
  WindowCipher(const WindowCipher&) = delete;
  WindowCipher& operator=(const WindowCipher&) = delete;

  std::span<std::uint8_t> First() { return windows_[0]; }
  // Takes `piece`, the start of the current window, and gives the window to go on in.
  std::span<std::uint8_t> HandOn(std::span<std::uint8_t> piece);
  // Waits until every window went to the sink; raises the sink's failure.
  void Finish();

 private:
  void Encrypt(std::span<std::uint8_t> piece);
  void Stop();
  // The worker thread.
  void Run();

  cipher::CipherState& cipher_;
  const PieceSink& sink_;
  std::array<std::vector<std::uint8_t>, 2> windows_;
  std::size_t current_ = 0;  // the coder's
  // Shared with the worker, under the mutex; failure_ is the worker's while busy_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::span<std::uint8_t> pending_;
  bool busy_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace skarnel::file
