// API requests run on stacks of their own (fibers), so that a request can wait for another
// thread (its view count's commit) without holding its serving thread: the wait hands the thread
// back to its other connections, and the request goes on where it stopped, on the same thread,
// once woken. A request that never waits runs to its end inside RunOnFiber, as if called
// directly.
#pragma once

#include <functional>
#include <memory>

#include <restinio/asio_include.hpp>

#include "common/base/waiter.h"

namespace lr::http {

// Runs body on a fiber of this thread and returns once body has ended or waits through
// RequestWaiter(); a waiting body goes on from a task posted to io once woken. io must be the
// context that this thread alone runs. Without io, on a fiber already, or without the memory
// for a stack, body runs here and its waits block.
void RunOnFiber(asio::io_context* io, std::function<void()> body);

// The waiter every API request is given: it parks the fiber that waits, and blocks where no
// fiber runs.
std::shared_ptr<Waiter> RequestWaiter();

}  // namespace lr::http
