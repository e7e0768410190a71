#include "files/crew.hpp"

#include <system_error>

namespace skarnel::cli {

Crew::Crew(std::size_t threads) {
  if (threads < 2) return;
  threads_.resize(threads - 1);
  try {
    threads_[0] = std::thread([this] {
      StartOthers();
      Serve();
    });
  } catch (const std::system_error&) {
    threads_.clear();  // the steps run on the caller alone
  }
}

Crew::~Crew() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  // The first thread returns only once it has started the others.
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

// A thread the system refuses leaves the crew smaller.
void Crew::StartOthers() {
  for (std::size_t t = 1; t < threads_.size(); ++t) {
    try {
      threads_[t] = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {
      return;
    }
  }
}

void Crew::Serve() {
  std::uint64_t last = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return closing_ || (seats_ > 0 && step_ != last); });
    if (closing_) return;
    last = step_;
    --seats_;
    ++busy_;
    const std::function<void()>& work = *work_;
    lock.unlock();
    work();
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

void Crew::Run(std::size_t threads, const std::function<void()>& work) {
  const std::size_t helpers = std::min(threads, size()) - (threads > 0);
  if (helpers > 0) {
    {
      std::lock_guard lock(mutex_);
      work_ = &work;
      seats_ = helpers;
      ++step_;
    }
    wake_.notify_all();
  }
  work();
  if (helpers == 0) return;
  std::unique_lock lock(mutex_);
  seats_ = 0;
  done_.wait(lock, [&] { return busy_ == 0; });
  work_ = nullptr;
}

}  // namespace skarnel::cli
