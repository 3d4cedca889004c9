#include "internal/server/contract/form_binder.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "internal/server/contract/form_value.h"
#include "internal/server/contract/json_filter.h"
#include "internal/server/contract/rule_table.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(std::string_view s, std::string* out, std::string* err) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      *out += ' ';
    } else if (s[i] == '%') {
      const int hi = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        *err = "invalid URL escape " + Quote(s.substr(i, std::min<std::size_t>(3, s.size() - i)));
        return false;
      }
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      *out += s[i];
    }
  }
  return true;
}

// One part of a key: a proto name, else a JSON name, else either without a trailing "[]".
const FD* FieldByPart(const pb::Descriptor* d, std::string_view part) {
  if (const FD* f = FieldByKey(d, part)) return f;
  if (part.size() > 2 && part.substr(part.size() - 2) == "[]") {
    return FieldByKey(d, part.substr(0, part.size() - 2));
  }
  return nullptr;
}

// One step of a key: a field, and for an item of a map or of a list of messages the text
// between the brackets that follow its name ("counts[k]", "eps[0]").
struct Step {
  const FD* field = nullptr;
  bool keyed = false;
  std::string key;
};

bool Keyed(const FD* f) {
  return f->is_map() || (f->is_repeated() && f->cpp_type() == FD::CPPTYPE_MESSAGE);
}

bool MessageItems(const FD* f) {
  return f->is_map() ? f->message_type()->map_value()->cpp_type() == FD::CPPTYPE_MESSAGE
                     : f->cpp_type() == FD::CPPTYPE_MESSAGE;
}

// The fields a key names, split at ".": singular messages, map values and list items that are
// messages down to the field that takes the value. Empty when a part names no field, or with
// err set when a part before the last is not a message.
std::vector<Step> FieldPath(const pb::Descriptor* d, std::string_view key, std::string* err,
                            int* tries) {
  std::vector<Step> path;
  // Each "]." of a key may end a map key; the splits tried per key are bounded.
  if (--*tries < 0) return {};
  for (;;) {
    const std::size_t dot = key.find('.');
    const std::size_t open = key.substr(0, dot).find('[');
    if (open != std::string_view::npos) {
      const FD* f = FieldByKey(d, key.substr(0, open));
      if (f != nullptr && Keyed(f)) {
        // A map of plain values takes the rest of the key as its key, dots and brackets too. A
        // message item ends at the first "]." after which the rest names a field of it (a map
        // key may hold "]." too), else at the closing bracket that ends the key.
        const std::string_view rest = key.substr(open + 1);
        if (MessageItems(f)) {
          const pb::Descriptor* item =
              f->is_map() ? f->message_type()->map_value()->message_type() : f->message_type();
          for (std::size_t close = rest.find("]."); close != std::string_view::npos;
               close = rest.find("].", close + 1)) {
            std::string inner_err;
            std::vector<Step> inner = FieldPath(item, rest.substr(close + 2), &inner_err, tries);
            if (inner.empty() && inner_err.empty()) continue;
            if (!inner_err.empty()) {
              *err = std::move(inner_err);
              return {};
            }
            path.push_back(Step{f, true, std::string(rest.substr(0, close))});
            path.insert(path.end(), std::make_move_iterator(inner.begin()),
                        std::make_move_iterator(inner.end()));
            return path;
          }
        }
        if (rest.empty() || rest.back() != ']') return {};
        path.push_back(Step{f, true, std::string(rest.substr(0, rest.size() - 1))});
        return path;
      }
    }
    const std::string_view part = key.substr(0, dot);
    const FD* f = FieldByPart(d, part);
    if (f == nullptr) return {};
    path.push_back(Step{f, false, {}});
    if (dot == std::string_view::npos) return path;
    if (f->cpp_type() != FD::CPPTYPE_MESSAGE || f->is_repeated()) {
      *err = "invalid path: " + Quote(part) + " is not a message";
      return {};
    }
    d = f->message_type();
    key.remove_prefix(dot + 1);
  }
}

// Finds the items that keyed steps name, making them on first use.
class Items {
 public:
  // The message that step names inside m: a map entry (its value message when value_message),
  // or a list item. Null with err set when the key or index does not fit.
  pb::Message* Item(pb::Message* m, const Step& step, bool value_message, std::string* err) {
    const FD* f = step.field;
    const pb::Reflection* r = m->GetReflection();
    if (!f->is_map()) {
      // Items come in order: the next index makes the next one, as the writer numbers them.
      const auto i = ParseFormInt<int32_t>(step.key);
      const int size = r->FieldSize(*m, f);
      if (!i || *i < 0 || *i > size || step.key[0] == '+') {
        *err = "invalid index " + Quote(step.key) + " for field " + Quote(f->name());
        return nullptr;
      }
      return *i == size ? r->AddMessage(m, f) : r->MutableRepeatedMessage(m, f, *i);
    }
    pb::Message* entry = r->AddMessage(m, f);
    const FD* kf = entry->GetDescriptor()->map_key();
    if (std::string e = SetFormValue(entry, kf, step.key); !e.empty()) {
      r->RemoveLast(m, f);
      *err = std::move(e);
      return nullptr;
    }
    // Keys that read alike ("7" and "07") name one entry.
    auto [it, fresh] = entries_.try_emplace({m, f, FormValueText(*entry, kf, -1)}, entry);
    if (!fresh) {
      r->RemoveLast(m, f);
      entry = it->second;
    }
    const FD* vf = entry->GetDescriptor()->map_value();
    return value_message ? entry->GetReflection()->MutableMessage(entry, vf) : entry;
  }

 private:
  std::map<std::tuple<const pb::Message*, const FD*, std::string>, pb::Message*> entries_;
};

}  // namespace

std::string ParseForm(std::string_view text, bool strict, FormValues* out,
                      const pb::Descriptor* only) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    std::string_view part = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (part.empty()) continue;
    std::string err;
    // A query keeps a ";" as part of its value, so that the field's own rule judges it; a
    // dropped pair would answer as if the key had never been sent.
    if (strict && part.find(';') != std::string_view::npos) {
      return "invalid semicolon separator in query";
    }
    const std::size_t eq = part.find('=');
    std::string key, value;
    if (!Unescape(part.substr(0, eq), &key, &err) ||
        (eq != std::string_view::npos && !Unescape(part.substr(eq + 1), &value, &err))) {
      if (strict) return err;
      continue;
    }
    if (only != nullptr) {
      int tries = 64;
      if (FieldPath(only, key, &err, &tries).empty() && err.empty()) continue;
    }
    out->emplace_back(std::move(key), std::move(value));
  }
  return {};
}

std::string BindForm(const FormValues& values, pb::Message* msg, EnumNumbers numbers) {
  const pb::Descriptor* d = msg->GetDescriptor();
  // Values per field path, paths in the order of their first key; proto and JSON names meet here.
  std::vector<std::pair<std::vector<Step>, std::vector<const std::string*>>> by_field;
  // Map keys and list indexes make paths without number: they are found by their text.
  std::unordered_map<std::string, std::size_t> at;
  std::string id;
  for (const auto& [key, value] : values) {
    std::string err;
    int tries = 64;
    std::vector<Step> path = FieldPath(d, key, &err, &tries);
    if (!err.empty()) return err;
    if (path.empty()) continue;
    id.clear();
    for (const Step& step : path) {
      id += std::to_string(reinterpret_cast<std::uintptr_t>(step.field));
      if (step.keyed) id += '[' + std::to_string(step.key.size()) + ':' + step.key;
      id += '.';
    }
    auto [it, fresh] = at.try_emplace(id, by_field.size());
    if (fresh) by_field.emplace_back(std::move(path), std::vector<const std::string*>{});
    by_field[it->second].second.push_back(&value);
  }
  Items items;
  for (const auto& [path, vals] : by_field) {
    const Step& last = path.back();
    const FD* f = last.field;
    // A bare map key or list index names its item alone ("eps[0]=", an item without fields).
    const bool bare_item = last.keyed && MessageItems(f);
    const bool set =
        std::any_of(vals.begin(), vals.end(), [](const std::string* v) { return !v->empty(); });
    if ((!f->is_repeated() || last.keyed) && vals.size() > 1) {
      std::string all;
      for (const std::string* v : vals) all += (all.empty() ? "" : ", ") + *v;
      return "too many values for field " + Quote(f->name()) + ": " + all;
    }
    if (bare_item && set) {
      return "field " + Quote(f->name()) + " of type " + f->message_type()->full_name() +
             " cannot be given as a form value";
    }
    // Items of maps and lists are made as they are named, so that the next index follows;
    // embedded messages only for a value that is set.
    pb::Message* target = msg;
    for (std::size_t i = 0; i + 1 < path.size() && target != nullptr; ++i) {
      const Step& step = path[i];
      std::string err;
      if (step.keyed) {
        target = items.Item(target, step, true, &err);
        if (target == nullptr) return err;
      } else if (set || bare_item) {
        target = target->GetReflection()->MutableMessage(target, step.field);
      } else {
        target = nullptr;
      }
    }
    if (target == nullptr) continue;
    if (bare_item) {
      std::string err;
      if (items.Item(target, last, true, &err) == nullptr) return err;
      continue;
    }
    if (!set) continue;
    if (last.keyed) {
      // The value of a map entry of plain values.
      std::string err;
      pb::Message* entry = items.Item(target, last, false, &err);
      if (entry == nullptr) return err;
      std::string e =
          SetFormValue(entry, entry->GetDescriptor()->map_value(), *vals.front(), numbers);
      if (!e.empty()) return e;
      continue;
    }
    for (const std::string* v : vals) {
      if (v->empty()) continue;
      if (f->is_map()) {
        return "field " + Quote(f->name()) + " is a map and cannot be given as a form value";
      }
      std::string err = SetFormValue(target, f, *v, numbers);
      if (!err.empty()) return err;
    }
  }
  return {};
}

}  // namespace lr::contract
