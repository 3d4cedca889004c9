// EncodeForm: the set fields of a message in the shapes that BindForm reads.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/text/utf8.h"
#include "internal/server/contract/form_binder.h"
#include "internal/server/contract/form_value.h"
#include "internal/server/contract/map_keys.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

void AppendEscaped(std::string* out, std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '_' || b == '.' || b == '~') {
      *out += c;
    } else if (b == ' ') {
      *out += '+';
    } else {
      *out += '%';
      *out += kHex[b >> 4];
      *out += kHex[b & 15];
    }
  }
}

void Encode(const pb::Message& m, const std::string& prefix, std::string* out, int depth) {
  if (depth > 100) return;
  const pb::Reflection* r = m.GetReflection();
  std::vector<const FD*> fields;
  r->ListFields(m, &fields);  // set fields, by number; put them back in declaration order
  std::sort(fields.begin(), fields.end(),
            [](const FD* a, const FD* b) { return a->index() < b->index(); });
  auto pair = [&](const std::string& key, const std::string& value) {
    if (!out->empty()) *out += '&';
    AppendEscaped(out, key);
    *out += '=';
    AppendEscaped(out, value);
  };
  // A message item or map value: its fields under "key.", or the bare key when it has none, so
  // that the reader still makes it.
  auto item = [&](const pb::Message& sub, const std::string& key) {
    const std::size_t before = out->size();
    Encode(sub, key + ".", out, depth + 1);
    if (out->size() == before) pair(key, "");
  };
  for (const FD* f : fields) {
    const std::string key = prefix + f->name();
    if (f->is_map()) {
      // Each key once, in key order; of keys that differ only in broken UTF-8, which are
      // written alike, the greatest (as the JSON reply does).
      std::vector<std::pair<std::string, const pb::Message*>> entries;
      const int n = r->FieldSize(m, f);
      for (int i = 0; i < n; ++i) {
        const pb::Message& e = r->GetRepeatedMessage(m, f, i);
        const FD* kf = e.GetDescriptor()->map_key();
        entries.emplace_back(kf->cpp_type() == FD::CPPTYPE_STRING
                                 ? e.GetReflection()->GetString(e, kf)
                                 : FormValueText(e, kf, -1),
                             &e);
      }
      OneEntryPerWrittenKey(entries);
      for (const auto& [entry_text, e] : entries) {
        const FD* vf = e->GetDescriptor()->map_value();
        const std::string entry_key = key + "[" + entry_text + "]";
        if (vf->cpp_type() == FD::CPPTYPE_MESSAGE) {
          item(e->GetReflection()->GetMessage(*e, vf), entry_key);
        } else {
          pair(entry_key, FormValueText(*e, vf, -1));
        }
      }
    } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
      if (f->is_repeated()) {
        const int n = r->FieldSize(m, f);
        for (int i = 0; i < n; ++i) {
          item(r->GetRepeatedMessage(m, f, i), key + "[" + std::to_string(i) + "]");
        }
      } else {
        Encode(r->GetMessage(m, f), key + ".", out, depth + 1);
      }
    } else if (f->is_repeated()) {
      const int n = r->FieldSize(m, f);
      for (int i = 0; i < n; ++i) pair(key, FormValueText(m, f, i));
    } else {
      pair(key, FormValueText(m, f, -1));
    }
  }
}

}  // namespace

std::string EncodeForm(const pb::Message& msg) {
  std::string out;
  Encode(msg, "", &out, 0);
  return out;
}

}  // namespace lr::contract
