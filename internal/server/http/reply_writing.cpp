// Writing a reply on its connection, and counting the requests in flight.

#include <chrono>
#include <memory>
#include <utility>

#include "internal/server/http/connection/client_socket.h"
#include "internal/server/http/connection/heap_release.h"
#include "internal/server/http/reply/reply_watch.h"
#include "internal/server/http/reply/status_text.h"
#include "internal/server/http/server_impl.h"

namespace lr::http {

namespace {

// A file body up to this size is read and leaves with the head in one write: written after the
// head on its own, its last part would wait for the client's delayed acknowledgement (about
// 40 ms) on a kept-alive connection. The file path reads through a buffer of this size anyway
// (the library's chunk for sockets of our own type), so this costs no more memory.
constexpr uint64_t kOneWriteFileBody = restinio::sendfile_default_chunk_size;

}  // namespace

ReplyTerms TermsOf(const HttpRequest& hr) {
  ReplyTerms t;
  t.head = hr.method == "HEAD";
  // The rest of a refused body was never read: the connection cannot carry another request.
  t.close = hr.body_state == BodyState::kTooLarge || hr.body_state == BodyState::kUnstored;
  t.large = hr.body.size() >= kLargeBlock;
  return t;
}

// The connection takes the next pipelined request out of its buffer as soon as a reply handed
// over inside the request handler has started to go out, although its single reply place is
// then still taken by that request, and drops the connection for it. Handed over from a task of
// the connection's own thread instead, each reply goes out before the next request is read.
void HttpServer::Impl::Answer(const restinio::request_handle_t& req, const ReplyTerms& terms,
                              HttpReply reply) {
  OnServingThread(ServingContextOf(req),
                  [this, handle = req, terms, reply = std::move(reply)]() mutable {
                    Deliver(std::move(handle), terms, std::move(reply));
                  });
}

void HttpServer::Impl::Deliver(restinio::request_handle_t req, const ReplyTerms& terms,
                               HttpReply reply) {
  try {
    Finish(req, terms, std::move(reply));
  } catch (...) {
    RequestDone();  // nothing went out; the connection ends with its time limits
  }
  if (!terms.large) return;
  // The request holds its body until here.
  req.reset();
  ReleaseFreeHeap();
}

void HttpServer::Impl::Finish(const restinio::request_handle_t& req, const ReplyTerms& terms,
                              HttpReply reply) {
  // Known before the answer takes the connection from the request.
  WeakConnection conn = ConnectionOf(req);
  asio::io_context* io = ServingContextOf(req);
  auto resp = req->create_response<restinio::user_controlled_output_t>(restinio::http_status_line_t{
      restinio::http_status_code_t{static_cast<uint16_t>(reply.status)},
      std::string(StatusText(reply.status))});
  resp.append_header_date_field();
  for (auto& [name, value] : reply.headers) resp.append_header(name, std::move(value));
  if (stopping_.load() || terms.close) resp.connection_close();
  if (reply.file && reply.file->size() <= kOneWriteFileBody && !terms.head && reply.status != 304) {
    reply.body = reply.file->ReadAll();
    reply.file.reset();
  }
  // The library writes a Content-Length in every answer: a 304's is the 200's, not its own 0.
  resp.set_content_length(
      static_cast<size_t>(reply.status == 304 ? reply.unmodified_size : reply.BodySize()));
  // A body that cannot leave in one write is watched until it is out.
  std::shared_ptr<ReplyWatch> watch;
  std::shared_ptr<void> file_held;
  // A HEAD answer has the headers of the GET answer and no body.
  if (!terms.head && reply.status != 304) {
    if (io != nullptr && reply.BodySize() > kOneWriteFileBody) {
      watch = ReplyWatch::Start(*io, std::move(conn), deps_.stall_limit);
    }
    if (reply.file) {
      file_held = reply.file->TakeHeld();
      uint64_t offset = reply.file->offset(), size = reply.file->size();
      restinio::file_descriptor_holder_t fd{reply.file->Release()};
      restinio::file_meta_t meta{offset + size, std::chrono::system_clock::now()};
      resp.set_body(restinio::sendfile(std::move(fd), meta)
                        .offset_and_size(offset, size)
                        .timelimit(kFileWriteLimit));
    } else if (reply.static_body.data() != nullptr) {
      resp.set_body(restinio::const_buffer(reply.static_body.data(), reply.static_body.size()));
    } else {
      resp.set_body(std::move(reply.body));
    }
  }
  resp.done([this, watch, file_held](const asio::error_code&) mutable {
    if (watch) watch->End();
    // The write is over: the file closes with it.
    file_held.reset();
    RequestDone();
  });
}

void HttpServer::Impl::RequestDone() {
  if (in_flight_.fetch_sub(1) == 1 && stopping_.load()) {
    std::lock_guard<std::mutex> lock(mu_);
    idle_.notify_all();
  }
}

}  // namespace lr::http
