#include "file/chunked_reader.hpp"

#include <algorithm>

#include "file/chunks.hpp"

namespace skarnel::file {

ChunkedReader::ChunkedReader(ByteSource& source) : source_(source), length_(source.Length()) {
  if (source_.Data() || !StagedOnThreads(length_)) return;
  spare_.resize(kChunk);
  reader_ = std::thread([this] { ReadAhead(); });
}

ChunkedReader::~ChunkedReader() {
  if (!reader_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

void ChunkedReader::Read(Long first, Long n, const he3::PieceOf& piece) {
  if (const std::uint8_t* all = source_.Data()) return piece(all + first, n);
  while (n > 0) {
    if (first < begin_ || first >= end_) Load(first);
    const Long m = std::min(n, end_ - first);
    piece(chunk_.data() + (first - begin_), m);
    first += m;
    n -= m;
  }
}

Long ChunkedReader::EndOf(Long first) const {
  return static_cast<Long>(std::min<std::int64_t>(length_, first + std::int64_t{kChunk}));
}

void ChunkedReader::Load(Long first) {
  if (chunk_.empty()) chunk_.resize(std::min<std::size_t>(kChunk, length_));
  begin_ = first;
  end_ = EndOf(first);
  if (!reader_.joinable()) {
    source_.ReadAt(begin_, {chunk_.data(), static_cast<std::size_t>(end_ - begin_)});
    return;
  }
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !requested_; });
    const bool ahead = read_ && ahead_at_ == first;
    if (ahead) {
      chunk_.swap(spare_);
      failure = ahead_failure_;
    }
    read_ = false;
    ahead_failure_ = nullptr;
    if (!ahead) {
      lock.unlock();
      source_.ReadAt(begin_, {chunk_.data(), static_cast<std::size_t>(end_ - begin_)});
      lock.lock();
    }
    if (!failure && end_ < length_) {
      ahead_at_ = end_;
      requested_ = true;
    }
  }
  changed_.notify_all();
  if (failure) std::rethrow_exception(failure);
}

void ChunkedReader::ReadAhead() {
  for (;;) {
    Long at = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopped_ || requested_; });
      if (stopped_) return;
      at = ahead_at_;
    }
    std::exception_ptr failure;
    try {
      source_.ReadAt(at, {spare_.data(), static_cast<std::size_t>(EndOf(at) - at)});
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      ahead_failure_ = failure;
      read_ = true;
      requested_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace skarnel::file
