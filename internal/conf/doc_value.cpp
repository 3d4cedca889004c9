/*
 * Implements lookup, merging and JSON output for the configuration tree. Map entries sit in a
 * vector, so keys keep their order and each lookup is a linear scan. Merging and writing recurse
 * through the same nested nodes.
 */
#include "internal/conf/doc_value.h"

#include "common/text/escape.h"

namespace lr::conf {

const DocValue* DocValue::Find(std::string_view key) const {
  if (kind_ != Kind::kMap) return nullptr;
  for (const auto& [k, v] : entries_) {
    if (k == key) return &v;
  }
  return nullptr;
}

void DocValue::Set(std::string key, DocValue value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

// Unless both sides are maps, the later node replaces this one whole: lists are not joined, and a
// later null wipes out an earlier value. Merging {a:{y:3,z:4}} into {a:{x:1,y:2}} gives
// {a:{x:1,y:3,z:4}}.
void DocValue::MergeFrom(DocValue later) {
  if (kind_ != Kind::kMap || later.kind_ != Kind::kMap) {
    *this = std::move(later);
    return;
  }
  for (auto& [key, value] : later.entries_) {
    DocValue* mine = nullptr;
    for (auto& [k, v] : entries_) {
      if (k == key) mine = &v;
    }
    if (mine == nullptr) {
      entries_.emplace_back(std::move(key), std::move(value));
    } else {
      mine->MergeFrom(std::move(value));
    }
  }
}

const DocValue* DocValue::FindPath(std::string_view dotted) const {
  const DocValue* node = this;
  while (node != nullptr) {
    size_t dot = dotted.find('.');
    // Without a further dot, the position is npos and substr takes the whole rest as the last key.
    // A key that itself contains a dot cannot be reached this way.
    node = node->Find(dotted.substr(0, dot));
    if (dot == std::string_view::npos) return node;
    dotted.remove_prefix(dot + 1);
  }
  return nullptr;
}

std::string DocValue::AsText() const {
  if (kind_ == Kind::kList || kind_ == Kind::kMap) return ToJson();
  // A null has an empty scalar, so it gives "" here, while ToJson writes null.
  return scalar_;
}

std::string DocValue::ToJson() const {
  std::string out;
  AppendJson(out);
  return out;
}

void DocValue::AppendJson(std::string& out) const {
  switch (kind_) {
    case Kind::kNull:
      out += "null";
      return;
    case Kind::kBool:
    case Kind::kNumber:
      // Booleans and numbers are held as valid JSON text, so they go out unquoted and long
      // integers keep every digit.
      out += scalar_;
      return;
    case Kind::kText:
      text::AppendQuoted(&out, scalar_, text::kConfigDocument);
      return;
    case Kind::kList: {
      out.push_back('[');
      for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) out.push_back(',');
        items_[i].AppendJson(out);
      }
      out.push_back(']');
      return;
    }
    case Kind::kMap: {
      out.push_back('{');
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out.push_back(',');
        text::AppendQuoted(&out, entries_[i].first, text::kConfigDocument);
        out.push_back(':');
        entries_[i].second.AppendJson(out);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace lr::conf
