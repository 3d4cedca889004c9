// A serving thread as a request's continuations see it: the context that thread runs, where a
// continuation that ends elsewhere (a count's commit, a long decode) is posted back to.
#pragma once

#include <memory>

#include <asio.hpp>

#include "common/base/continuation.h"
#include "internal/util/log/app_log.h"

namespace lr::http {

class IoServingThread final : public ServingThread {
 public:
  // io: run by one thread only. log: where a step's failure is written (null: the global log).
  IoServingThread(asio::io_context& io, std::shared_ptr<applog::Logger> log)
      : io_(io), log_(std::move(log)) {}

  // Here when the calling thread runs io: the usual answer, made before its handler returned,
  // takes no detour. A step posted from another thread that throws is logged; what it held
  // answers its request (see Then).
  void Run(Then<void> step) const override;

 private:
  asio::io_context& io_;
  std::shared_ptr<applog::Logger> log_;
};

}  // namespace lr::http
