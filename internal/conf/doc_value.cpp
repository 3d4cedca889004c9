#include "internal/conf/doc_value.h"

#include <cstdio>

namespace lr::conf {
namespace {

void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

}  // namespace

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
    node = node->Find(dotted.substr(0, dot));
    if (dot == std::string_view::npos) return node;
    dotted.remove_prefix(dot + 1);
  }
  return nullptr;
}

std::string DocValue::AsText() const {
  if (kind_ == Kind::kList || kind_ == Kind::kMap) return ToJson();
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
      out += scalar_;
      return;
    case Kind::kText:
      AppendJsonString(out, scalar_);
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
        AppendJsonString(out, entries_[i].first);
        out.push_back(':');
        entries_[i].second.AppendJson(out);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace lr::conf
