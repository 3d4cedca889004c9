// PrintReply and PrintPlain: one reflective JSON writer in two modes, appending straight into
// the reply text.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/encrypt/base64.h"
#include "common/pbutil/presence.h"
#include "common/text/escape.h"
#include "common/text/utf8.h"
#include "internal/server/contract/json_filter.h"
#include "internal/server/contract/number_text.h"
#include "internal/server/contract/operation.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

class Printer {
 public:
  // plain: empty fields left out, 64-bit integers as numbers, HTML-safe strings.
  Printer(bool plain, std::string* out, bool consume = false)
      : plain_(plain), consume_(consume), out_(out) {}

  void Message(const pb::Message& m) {
    if (!plain_ && IsWellKnown(m.GetDescriptor())) {
      WellKnown(m);
      return;
    }
    const pb::Descriptor* d = m.GetDescriptor();
    const pb::Reflection* r = m.GetReflection();
    *out_ += '{';
    bool first = true;
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      if (!Wanted(m, r, f)) continue;
      if (!first) *out_ += ',';
      first = false;
      *out_ += '"';
      *out_ += f->name();
      *out_ += "\":";
      if (f->is_map()) {
        Map(m, r, f);
      } else if (f->is_repeated()) {
        *out_ += '[';
        if (&m == mark_owner_ && f == mark_field_) mark_ = out_->size();
        const int n = r->FieldSize(m, f);
        for (int j = 0; j < n; ++j) {
          if (j > 0) *out_ += ',';
          Value(m, r, f, j);
          if (consume_ && f->cpp_type() == FD::CPPTYPE_MESSAGE) Drop(m, r, f, j);
        }
        *out_ += ']';
      } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE && !r->HasField(m, f)) {
        *out_ += "null";
      } else {
        Value(m, r, f, -1);
      }
    }
    *out_ += '}';
  }

 private:
  // Empties a list entry once written. Only in consuming mode, whose caller handed over a
  // message it owns and may change. A long reply (its text was given room for it at once)
  // gives the entry's memory back at once; a short one only clears it, which costs far less,
  // as the message goes right after.
  void Drop(const pb::Message& m, const pb::Reflection* r, const FD* f, int j) const {
    constexpr size_t kFreeEntriesFrom = 256u << 10;
    pb::Message* entry = r->MutableRepeatedMessage(const_cast<pb::Message*>(&m), f, j);
    if (out_->capacity() < kFreeEntriesFrom) {
      entry->Clear();
      return;
    }
    std::unique_ptr<pb::Message> gone(entry->New());
    entry->GetReflection()->Swap(entry, gone.get());
  }

  bool Wanted(const pb::Message& m, const pb::Reflection* r, const FD* f) const {
    if (f->is_repeated()) return !plain_ || r->FieldSize(m, f) > 0;
    // Unset members of a oneof (and unset optional scalars) are never written.
    if (f->containing_oneof() != nullptr && !r->HasField(m, f)) return false;
    if (!plain_) return true;
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE || f->has_presence()) return r->HasField(m, f);
    return pbutil::HoldsNonZero(m, f);
  }

  void Quoted64(const std::string& digits) {
    if (plain_) {
      *out_ += digits;
    } else {
      *out_ += '"';
      *out_ += digits;
      *out_ += '"';
    }
  }

  void Float(double v, bool is_float32) {
    if (std::isnan(v)) {
      *out_ += "\"NaN\"";
    } else if (std::isinf(v)) {
      *out_ += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
      AppendFloat(out_, v, is_float32);
    }
  }

  // One value: the field's own (index -1) or a list item.
  void Value(const pb::Message& m, const pb::Reflection* r, const FD* f, int i) {
    const bool rep = i >= 0;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
        *out_ += std::to_string(rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f));
        break;
      case FD::CPPTYPE_UINT32:
        *out_ += std::to_string(rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f));
        break;
      case FD::CPPTYPE_INT64:
        Quoted64(std::to_string(rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f)));
        break;
      case FD::CPPTYPE_UINT64:
        Quoted64(std::to_string(rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f)));
        break;
      case FD::CPPTYPE_FLOAT:
        Float(rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f), true);
        break;
      case FD::CPPTYPE_DOUBLE:
        Float(rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f), false);
        break;
      case FD::CPPTYPE_BOOL:
        *out_ += (rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f)) ? "true" : "false";
        break;
      case FD::CPPTYPE_ENUM:
        *out_ += std::to_string(rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f));
        break;
      case FD::CPPTYPE_STRING: {
        std::string scratch;
        const std::string& s = rep ? r->GetRepeatedStringReference(m, f, i, &scratch)
                                   : r->GetStringReference(m, f, &scratch);
        if (f->type() == FD::TYPE_BYTES) {
          *out_ += '"';
          *out_ += lr::encrypt::Base64Encode(s);
          *out_ += '"';
        } else {
          text::AppendQuoted(out_, s, plain_ ? text::kHtmlSafe : text::kReply);
        }
        break;
      }
      case FD::CPPTYPE_MESSAGE:
        Message(rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f));
        break;
    }
  }

  void Map(const pb::Message& m, const pb::Reflection* r, const FD* f) {
    struct Entry {
      std::string key;
      std::string raw;  // a text key before its broken UTF-8 was replaced
      int64_t i = 0;
      uint64_t u = 0;
      const pb::Message* entry = nullptr;
    };
    const FD* kf = f->message_type()->map_key();
    const FD* vf = f->message_type()->map_value();
    std::vector<Entry> entries;
    const int n = r->FieldSize(m, f);
    for (int j = 0; j < n; ++j) {
      const pb::Message& e = r->GetRepeatedMessage(m, f, j);
      const pb::Reflection* er = e.GetReflection();
      Entry x;
      x.entry = &e;
      switch (kf->cpp_type()) {
        case FD::CPPTYPE_STRING:
          // Written as its text is (see AppendQuoted), so that keys are compared as written.
          x.raw = er->GetString(e, kf);
          x.key = text::RepairedUtf8(x.raw);
          break;
        case FD::CPPTYPE_INT32:
          x.i = er->GetInt32(e, kf);
          break;
        case FD::CPPTYPE_INT64:
          x.i = er->GetInt64(e, kf);
          break;
        case FD::CPPTYPE_UINT32:
          x.u = er->GetUInt32(e, kf);
          break;
        case FD::CPPTYPE_UINT64:
          x.u = er->GetUInt64(e, kf);
          break;
        case FD::CPPTYPE_BOOL:
          x.u = er->GetBool(e, kf);
          break;
        default:
          break;
      }
      if (kf->cpp_type() == FD::CPPTYPE_BOOL) {
        x.key = x.u ? "true" : "false";
      } else if (kf->cpp_type() == FD::CPPTYPE_UINT32 || kf->cpp_type() == FD::CPPTYPE_UINT64) {
        x.key = std::to_string(x.u);
      } else if (kf->cpp_type() != FD::CPPTYPE_STRING) {
        x.key = std::to_string(x.i);
      }
      entries.push_back(std::move(x));
    }
    // The reply mapping orders keys by value; the general encoder by their text.
    const bool by_text = plain_ || kf->cpp_type() == FD::CPPTYPE_STRING;
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      if (by_text) return a.key != b.key ? a.key < b.key : a.raw < b.raw;
      return a.i != b.i ? a.i < b.i : a.u < b.u;
    });
    // Keys that differ only in broken UTF-8 are written alike; a JSON object names a key once:
    // the value of the greatest of them is written.
    if (kf->cpp_type() == FD::CPPTYPE_STRING) {
      auto last = std::unique(entries.rbegin(), entries.rend(),
                              [](const Entry& a, const Entry& b) { return a.key == b.key; });
      entries.erase(entries.begin(), last.base());
    }
    *out_ += '{';
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (j > 0) *out_ += ',';
      text::AppendQuoted(out_, entries[j].key, plain_ ? text::kHtmlSafe : text::kReply);
      *out_ += ':';
      Value(*entries[j].entry, entries[j].entry->GetReflection(), vf, -1);
    }
    *out_ += '}';
  }

  void WellKnown(const pb::Message& m) {
    pb::util::JsonPrintOptions opts;
    opts.preserve_proto_field_names = true;
    opts.always_print_primitive_fields = true;
    opts.always_print_enums_as_ints = true;
    std::string s;
    if (pb::util::MessageToJsonString(m, &s, opts).ok()) {
      *out_ += s;
    } else {
      *out_ += "null";
    }
  }

 public:
  // Notes where the entries of owner's list field would start (see PrintReplyMarked).
  void Mark(const pb::Message* owner, const FD* field) {
    mark_owner_ = owner;
    mark_field_ = field;
  }
  size_t mark() const { return mark_; }

 private:
  bool plain_;
  bool consume_;
  std::string* out_;
  const pb::Message* mark_owner_ = nullptr;
  const FD* mark_field_ = nullptr;
  size_t mark_ = std::string::npos;
};

// Room for the text at once, so that a long reply is not copied while it grows: a little more
// than the binary size, which the field names and quotes add to. Room left unwritten in a large
// buffer costs no memory.
void Reserve(const Message& msg, std::string* out) {
  const size_t binary = msg.ByteSizeLong();
  out->reserve(binary + binary / 2 + 1024);
}

}  // namespace

std::string PrintReply(const Message& msg) {
  std::string out;
  Reserve(msg, &out);
  Printer(false, &out).Message(msg);
  return out;
}

std::string PrintReplyConsuming(Message* msg) {
  std::string out;
  Reserve(*msg, &out);
  Printer(false, &out, true).Message(*msg);
  return out;
}

void AppendReply(const Message& msg, std::string* out) {
  Printer(false, out).Message(msg);
}

std::string PrintReplyMarked(const Message& msg, const Message& owner,
                             const google::protobuf::FieldDescriptor* field, size_t* mark) {
  std::string out;
  Printer p(false, &out);
  p.Mark(&owner, field);
  p.Message(msg);
  *mark = p.mark();
  return out;
}

std::string PrintPlain(const Message& msg) {
  std::string out;
  Printer(true, &out).Message(msg);
  return out;
}

}  // namespace lr::contract
