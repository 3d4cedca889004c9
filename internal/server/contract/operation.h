// The contract machinery's face towards the HTTP server: every API method declared in the .proto
// contracts becomes one Operation (verb, path, operation name, request type, handler).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/message.h>

#include "common/base/continuation.h"
#include "common/base/ctx.h"
#include "common/base/result.h"

namespace lr::contract {

using Message = google::protobuf::Message;
using MessagePtr = std::unique_ptr<Message>;
// Takes an operation's outcome, once: on the calling thread before the handler returns, or later
// from where the operation's work ended (a view count's commit).
using Done = Then<MessagePtr>;
// The request message lives until done has been called.
using Handler = std::function<void(const Ctx&, const Message&, Done)>;

// A handler that answers as it returns: f is Result<MessagePtr>(const Ctx&, const Message&).
template <class F>
Handler AnsweringAtOnce(F f) {
  return [f = std::move(f)](const Ctx& ctx, const Message& msg, Done done) { done(f(ctx, msg)); };
}

// Runs the handler and blocks until it has answered: for callers outside a serving thread
// (tools, tests) and handlers that answer before they return.
inline Result<MessagePtr> CallNow(const Handler& handler, const Ctx& ctx, const Message& msg) {
  return Await<MessagePtr>([&](Done done) { handler(ctx, msg, std::move(done)); });
}

struct Operation {
  std::string verb;                            // "GET" or "POST"
  std::string path;                            // "/v1/admin/add"
  std::string name;                            // "/api.duvevi_vovi.v1.admin.AdminSrv/AddAdmin"
  const Message* request_prototype = nullptr;  // New() gives an empty request
  Handler handler;  // a declared method without a service answers as unimplemented
  // True for a request whose reply may hold a whole table; such replies are built a few at a
  // time. Unset: never.
  std::function<bool(const Message&)> unbounded = nullptr;
  // For such a request, true when its reply is counted and found small: it is built at once,
  // as a page is, instead of waiting behind the large ones. Unset: never known small.
  std::function<bool(const Ctx&, const Message&)> small = nullptr;
};

// --- codecs (codec.cpp) ---

// Decodes a request body by the subtype of its Content-Type ("json", "x-www-form-urlencoded",
// "proto", "xml", "yaml"). Failures are 400 "CODEC" with the texts the API promises.
Error DecodeBody(std::string_view content_type, std::string_view body, Message* msg);
// Decodes a GET query string (snake-case or camel-case names, repeated keys).
Error DecodeQuery(std::string_view query, Message* msg);

// --- validation (validator.cpp) ---

// The first failing field rule, as 400 "VALIDATOR"; empty when the message is valid.
Error Validate(const Message& msg);
// Every failing rule, joined by "; ".
std::string ValidateAll(const Message& msg);

// --- replies (printer.cpp) ---

// Reply mode: declaration order, snake-case names, zero values written, 64-bit integers as
// strings, enums as numbers, absent messages as null.
std::string PrintReply(const Message& msg);
// Reply mode too, emptying each list entry of msg once it is written, so that a long reply is
// held about once, not as message and text side by side.
std::string PrintReplyConsuming(Message* msg);
// Reply mode, appended to out.
void AppendReply(const Message& msg, std::string* out);
// Reply mode; *mark is where in the text the entries of the list field of owner (msg or a
// message inside it) start, npos when the text holds no such list.
std::string PrintReplyMarked(const Message& msg, const Message& owner,
                             const google::protobuf::FieldDescriptor* field, size_t* mark);
// Plain mode: the same names, empty fields left out.
std::string PrintPlain(const Message& msg);

struct Encoded {
  std::string content_type;  // "application/json", ...
  std::string body;
};
// Encodes a reply by the first Accept value naming a known codec, else JSON (reply mode).
Encoded EncodeReply(std::string_view accept, const Message& msg);
// The same, taking the reply apart as it is written when the codec is JSON (see
// PrintReplyConsuming); msg is left empty or partly emptied.
Encoded EncodeReplyConsuming(std::string_view accept, Message* msg);
// Whether EncodeReply answers JSON (reply mode) for this Accept value.
bool RepliesJson(std::string_view accept);
// Encodes a failure as {"code","reason","message","metadata"} by the same rule.
Encoded EncodeError(std::string_view accept, const Error& err);

}  // namespace lr::contract
