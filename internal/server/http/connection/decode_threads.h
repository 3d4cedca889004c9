// Long request bodies are decoded on a few threads of their own, so that a serving thread goes
// on with its other connections meanwhile: the request goes on from a task posted back to its
// serving thread, as after a count's commit. Short bodies decode in place, where the hand-over
// would cost more than the work.
#pragma once

#include <cstddef>
#include <functional>

namespace lr::http {

// Bodies from this size on are decoded aside.
inline constexpr std::size_t kDecodeAsideBytes = std::size_t{16} << 10;

// Runs job on one of the decoding threads, in the order given; they start with the first job.
// Also bounds how many long decodes, and their memory, run at once.
void RunOnDecodeThread(std::function<void()> job);

// How many decoding threads there are.
std::size_t DecodeThreadCount();

}  // namespace lr::http
