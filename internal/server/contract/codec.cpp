// Request decoding and reply encoding by media subtype: "json", "x-www-form-urlencoded",
// "proto", "xml" and "yaml".
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/type.pb.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/type_resolver.h>
#include <google/protobuf/util/type_resolver_util.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "internal/server/contract/doc_json.h"
#include "internal/server/contract/doc_node.h"
#include "internal/server/contract/form_binder.h"
#include "internal/server/contract/json_filter.h"
#include "internal/server/contract/message_budget.h"
#include "internal/server/contract/operation.h"
#include "internal/server/contract/xml_doc.h"
#include "internal/server/contract/yaml_doc.h"
#include "server/contract/status.pb.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;

enum class Codec { kJson, kForm, kProto, kXml, kYaml };

// The part after "/" and before any ";", without blanks, in lower case (media types are not
// case-sensitive).
std::string Subtype(std::string_view media) {
  const std::size_t slash = media.find('/');
  if (slash == std::string_view::npos) return {};
  std::string_view sub = media.substr(slash + 1);
  sub = sub.substr(0, sub.find(';'));
  while (!sub.empty() && (sub.front() == ' ' || sub.front() == '\t')) sub.remove_prefix(1);
  while (!sub.empty() && (sub.back() == ' ' || sub.back() == '\t')) sub.remove_suffix(1);
  std::string s(sub);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::optional<Codec> CodecFor(std::string_view media) {
  const std::string s = Subtype(media);
  if (s == "json") return Codec::kJson;
  if (s == "x-www-form-urlencoded") return Codec::kForm;
  if (s == "proto") return Codec::kProto;
  if (s == "xml") return Codec::kXml;
  if (s == "yaml") return Codec::kYaml;
  return std::nullopt;
}

Error CodecError(std::string text) {
  return Error::Status(400, "CODEC", std::move(text));
}

Error BodyError(const std::string& text) {
  return CodecError("body unmarshal " + text);
}

constexpr char kTypeUrlPrefix[] = "type.googleapis.com";

// The protobuf JSON parser describes every message type it meets anew on every call; the
// descriptions of a pool never change, so each thread keeps the ones it was given.
class KeptTypes final : public pb::util::TypeResolver {
 public:
  explicit KeptTypes(const pb::DescriptorPool* pool)
      : source_(pb::util::NewTypeResolverForDescriptorPool(kTypeUrlPrefix, pool)) {}

  pb::util::Status ResolveMessageType(const std::string& url, pb::Type* type) override {
    return Kept(types_, url, type, [this](const std::string& u, pb::Type* t) {
      return source_->ResolveMessageType(u, t);
    });
  }
  pb::util::Status ResolveEnumType(const std::string& url, pb::Enum* type) override {
    return Kept(enums_, url, type, [this](const std::string& u, pb::Enum* t) {
      return source_->ResolveEnumType(u, t);
    });
  }

  // The resolver of this thread for the pool.
  static KeptTypes& For(const pb::DescriptorPool* pool) {
    thread_local std::unordered_map<const pb::DescriptorPool*, std::unique_ptr<KeptTypes>> kept;
    auto& r = kept[pool];
    if (!r) r = std::make_unique<KeptTypes>(pool);
    return *r;
  }

 private:
  template <class T, class Resolve>
  static pb::util::Status Kept(std::unordered_map<std::string, T>& kept, const std::string& url,
                               T* out, const Resolve& resolve) {
    if (auto it = kept.find(url); it != kept.end()) {
      *out = it->second;
      return pb::util::Status();
    }
    pb::util::Status st = resolve(url, out);
    if (st.ok()) kept.emplace(url, *out);
    return st;
  }

  std::unique_ptr<pb::util::TypeResolver> source_;
  std::unordered_map<std::string, pb::Type> types_;
  std::unordered_map<std::string, pb::Enum> enums_;
};

// JsonStringToMessage, with the type descriptions kept, refusing a message over limit bytes.
pb::util::Status JsonToMessage(pb::StringPiece json, Message* msg,
                               const pb::util::JsonParseOptions& opts, std::size_t limit) {
  const pb::Descriptor* d = msg->GetDescriptor();
  // About as long as the text, so that it is rarely made twice while it grows.
  std::string binary;
  binary.reserve(json.size());
  pb::util::Status st = pb::util::JsonToBinaryString(
      &KeptTypes::For(d->file()->pool()), std::string(kTypeUrlPrefix) + "/" + d->full_name(), json,
      &binary, opts);
  if (!st.ok()) return st;
  if (!FitsMessageBudget(binary, *msg, limit))
    return pb::util::InvalidArgumentError(kMessageTooLarge);
  if (!msg->ParseFromString(binary)) {
    st = pb::util::InvalidArgumentError("JSON transcoder produced invalid protobuf output.");
  }
  return st;
}

// The JSON path: unknown keys dropped and the shape of list fields checked first, then the
// strict protobuf parser, so that an enumeration name the type does not declare is refused
// rather than silently dropped.
std::string ParseJson(std::string_view body, Message* msg, std::size_t limit) {
  pb::util::JsonParseOptions opts;
  opts.ignore_unknown_fields = false;
  const FilteredJson filtered = FilterJson(body, msg->GetDescriptor());
  if (!filtered.fault.empty() && !filtered.syntax) return filtered.fault;
  // A body that is not JSON gets the parser's own words for its fault. The parser also reads
  // some forms that are not JSON (bare keys, single quotes, trailing commas) and would then
  // fill the message unchecked; those are refused with the filter's words.
  const pb::util::Status st =
      JsonToMessage(filtered.fault.empty() ? pb::StringPiece(filtered.text)
                                           : pb::StringPiece(body.data(), body.size()),
                    msg, opts, limit);
  if (st.ok() && filtered.fault.empty()) return {};
  msg->Clear();
  if (st.ok()) return filtered.fault;
  std::string text(st.message());
  return text.empty() ? "invalid JSON" : text;
}

std::string ContentType(Codec c) {
  switch (c) {
    case Codec::kJson:
      return "application/json";
    case Codec::kForm:
      return "application/x-www-form-urlencoded";
    case Codec::kProto:
      return "application/proto";
    case Codec::kXml:
      return "application/xml";
    case Codec::kYaml:
      return "application/yaml";
  }
  return "application/json";
}

// The first value of the Accept header that names one of the codecs, else JSON.
Codec AcceptedCodec(std::string_view accept) {
  while (!accept.empty()) {
    const std::size_t comma = accept.find(',');
    if (auto c = CodecFor(accept.substr(0, comma))) return *c;
    if (comma == std::string_view::npos) break;
    accept.remove_prefix(comma + 1);
  }
  return Codec::kJson;
}

Encoded Encode(Codec c, const Message& msg) {
  Encoded e;
  e.content_type = ContentType(c);
  switch (c) {
    case Codec::kJson:
      e.body = PrintReply(msg);
      break;
    case Codec::kForm:
      e.body = EncodeForm(msg);
      break;
    case Codec::kProto:
      msg.SerializeToString(&e.body);
      break;
    case Codec::kXml:
      e.body = WriteXml(MessageToDoc(msg, true), msg.GetDescriptor()->name());
      break;
    case Codec::kYaml:
      e.body = WriteYaml(MessageToDoc(msg, false));
      break;
  }
  return e;
}

}  // namespace

Error DecodeBody(std::string_view content_type, std::string_view body, Message* msg) {
  const std::optional<Codec> codec = CodecFor(content_type);
  if (!codec) return CodecError("unregister Content-Type: " + std::string(content_type));
  if (body.empty()) return Error();
  const std::size_t limit = MessageBudget(body.size());
  std::string err;
  switch (*codec) {
    case Codec::kJson:
      err = ParseJson(body, msg, limit);
      break;
    case Codec::kForm: {
      FormValues values;
      err = ParseForm(body, true, &values, msg->GetDescriptor());
      if (err.empty()) err = BindForm(values, msg, EnumNumbers::kAny);
      break;
    }
    case Codec::kProto:
      if (!FitsMessageBudget(body, *msg, limit)) {
        err = kMessageTooLarge;
      } else if (!msg->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        err = "cannot parse invalid wire-format data";
      }
      break;
    case Codec::kXml:
    case Codec::kYaml: {
      DocTree doc;
      const bool xml = *codec == Codec::kXml;
      err = xml ? ParseXml(body, &doc) : ParseYaml(body, &doc);
      if (err.empty()) {
        std::string json = DocToJson(doc, msg->GetDescriptor(),
                                     xml ? ListForm::kRepeatedNames : ListForm::kSequence);
        // Only the text is needed from here on, without the room it grew into.
        doc = DocTree{};
        json.shrink_to_fit();
        err = ParseJson(json, msg, limit);
      }
      break;
    }
  }
  if (!err.empty()) {
    msg->Clear();
    return BodyError(err);
  }
  return Error();
}

Error DecodeQuery(std::string_view query, Message* msg) {
  FormValues values;
  std::string err = ParseForm(query, false, &values);
  if (err.empty()) err = BindForm(values, msg, EnumNumbers::kDeclared);
  if (!err.empty()) {
    msg->Clear();
    return CodecError(std::move(err));
  }
  return Error();
}

Encoded EncodeReply(std::string_view accept, const Message& msg) {
  return Encode(AcceptedCodec(accept), msg);
}

Encoded EncodeReplyConsuming(std::string_view accept, Message* msg) {
  const Codec c = AcceptedCodec(accept);
  if (c != Codec::kJson) return Encode(c, *msg);
  Encoded e;
  e.content_type = ContentType(c);
  e.body = PrintReplyConsuming(msg);
  return e;
}

bool RepliesJson(std::string_view accept) {
  return AcceptedCodec(accept) == Codec::kJson;
}

Encoded EncodeError(std::string_view accept, const Error& err) {
  lumenreel::contract::Status st;
  st.set_code(err.HttpStatus());
  st.set_reason(err.reason());
  st.set_message(err.message());
  for (const auto& [k, v] : err.metadata()) (*st.mutable_metadata())[k] = v;
  return Encode(AcceptedCodec(accept), st);
}

}  // namespace lr::contract
