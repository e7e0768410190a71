/*
 * Encrypts successive windows in order and passes them to the sink, either directly or on one
 * worker thread. The coder and worker alternate between two buffers, with busy_ marking a piece in
 * the worker's hands.
 */
#include "file/window_cipher.hpp"

namespace skarnel::file {

WindowCipher::WindowCipher(cipher::CipherState& cipher, const PieceSink& sink, std::size_t window,
                           bool threaded)
    : cipher_(cipher), sink_(sink) {
  windows_[0].resize(window);
  if (!threaded) return;
  windows_[1].resize(window);
  worker_ = std::thread([this] { Run(); });
}

WindowCipher::~WindowCipher() {
  Stop();
}

std::span<std::uint8_t> WindowCipher::HandOn(std::span<std::uint8_t> piece) {
  if (!worker_.joinable()) {
    Encrypt(piece);
    return windows_[0];
  }
  {
    std::unique_lock lock(mutex_);
    // Once the previous piece is done, the other window is free to be filled.
    changed_.wait(lock, [&] { return !busy_; });
    if (failure_) std::rethrow_exception(failure_);
    pending_ = piece;
    busy_ = true;
  }
  changed_.notify_all();
  current_ ^= 1;
  return windows_[current_];
}

void WindowCipher::Finish() {
  // After the join no other thread can touch failure_, so it is read without the lock.
  Stop();
  if (failure_) std::rethrow_exception(failure_);
}

void WindowCipher::Encrypt(std::span<std::uint8_t> piece) {
  cipher::EncryptRun(cipher_, piece.data(), piece.size());
  sink_(piece);
}

void WindowCipher::Stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void WindowCipher::Run() {
  for (;;) {
    std::span<std::uint8_t> piece;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return busy_ || stopped_; });
      // Testing busy_ before leaving lets a piece handed on just before the stop still be written.
      if (!busy_) return;
      piece = pending_;
    }
    try {
      // After a failure pieces are dropped, but busy_ is still cleared so that the coder never
      // waits forever.
      if (!failure_) Encrypt(piece);
    } catch (...) {
      failure_ = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace skarnel::file
