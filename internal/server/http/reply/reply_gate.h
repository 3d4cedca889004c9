// Bounds how many replies that may hold a whole table are built at once. Such a reply (a search
// that ignores paging, a list without a limit) is held as rows, as messages and as text before
// it is written; many of them side by side would take the memory of the machine. Beyond the
// gate's width a request waits its turn without holding its thread, so the thread's other
// connections, and the replies they are writing, go on meanwhile. A request whose client has
// left by its turn is dropped instead of served, so clients that hang up cost the ones that
// wait nothing; one whose time runs out in line is withdrawn from it (see Withdraw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace lr::http {

class ReplyGate {
 public:
  // One request's turn.
  struct Turn {
    std::function<void()> start;  // owns a place and must end with Leave()
    std::function<bool()> gone;   // asked just before start would run; null: never gone
    std::function<void()> drop;   // runs instead of start when gone; holds no place
  };

  explicit ReplyGate(size_t width) : free_(width) {}
  ReplyGate(const ReplyGate&) = delete;
  ReplyGate& operator=(const ReplyGate&) = delete;

  // Runs start at once when a place is free, else later, from the Leave that hands it a place.
  void Run(std::function<void()> start);
  // The same, or drop when the request is gone by then. start and gone are released before drop
  // runs, so that what drop holds is the last of the request. gone runs outside the gate's lock.
  // Returns the turn's ticket while it waits in line, 0 when it ran at once.
  uint64_t Run(Turn turn);
  // Takes the turn of the ticket out of the line, when it still waits there: it then never runs,
  // and its functions are released before this returns. False when it has had its place.
  bool Withdraw(uint64_t ticket);
  // Gives the place back, or over to the first in line that is not gone.
  void Leave();

  // Places taken and requests in line (tests).
  size_t Busy() const;
  size_t Waiting() const;

 private:
  // Starts the turn that holds a place, or drops it and says so.
  static bool Begin(Turn turn);

  mutable std::mutex mu_;
  size_t free_;
  size_t busy_ = 0;
  uint64_t last_ticket_ = 0;
  std::deque<std::pair<uint64_t, Turn>> line_;
};

}  // namespace lr::http
