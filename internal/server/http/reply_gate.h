// Bounds how many replies that may hold a whole table are built at once. Such a reply (a search
// that ignores paging, a list without a limit) is held as rows, as messages and as text before
// it is written; many of them side by side would take the memory of the machine. Beyond the
// gate's width a request waits its turn without holding its thread, so the thread's other
// connections, and the replies they are writing, go on meanwhile.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace lr::http {

class ReplyGate {
 public:
  explicit ReplyGate(size_t width) : free_(width) {}
  ReplyGate(const ReplyGate&) = delete;
  ReplyGate& operator=(const ReplyGate&) = delete;

  // Runs start at once when a place is free, else later, from the Leave that hands it a place.
  // start owns the place and must end with Leave().
  void Run(std::function<void()> start);
  // Gives the place back, or over to the first in line.
  void Leave();

  // Places taken and requests in line (tests).
  size_t Busy() const;
  size_t Waiting() const;

 private:
  mutable std::mutex mu_;
  size_t free_;
  size_t busy_ = 0;
  std::deque<std::function<void()>> line_;
};

}  // namespace lr::http
