// Baseline for the HTTP benchmarks: the server library with one handler that answers every
// request with a fixed 404 body, on the same number of network threads as the real server.
//
//   lr_bench_bare <port> [threads]
#include <cstdlib>
#include <iostream>
#include <string>

#include <restinio/all.hpp>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: lr_bench_bare <port> [threads]\n";
    return 2;
  }
  auto port = static_cast<unsigned short>(std::atoi(argv[1]));
  size_t threads = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 2;
  static const std::string kBody =
      "{\"code\":404,\"reason\":\"RESOURCE_NOT_FOUND\",\"message\":\"\xe8\xb5\x84\xe6\xba\x90"
      "\xe4\xb8\xba\xe6\x9c\xaa\xe6\x89\xbe\xe5\x88\xb0\"}";
  try {
    restinio::run(restinio::on_thread_pool<restinio::default_traits_t>(threads)
                      .address("127.0.0.1")
                      .port(port)
                      .request_handler([](restinio::request_handle_t req) {
                        return req->create_response(restinio::status_not_found())
                            .append_header_date_field()
                            .append_header("Content-Type", "text/plain; charset=utf-8")
                            .set_body(restinio::const_buffer(kBody.data(), kBody.size()))
                            .done();
                      }));
  } catch (const std::exception& e) {
    std::cerr << "lr_bench_bare: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
