// A decoded configuration document: the common tree that every file format is read into, merged,
// searched for placeholder keys and finally written as JSON for the protobuf decoder.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lr::conf {

class DocValue {
 public:
  enum class Kind { kNull, kBool, kNumber, kText, kList, kMap };
  using Entries = std::vector<std::pair<std::string, DocValue>>;

  DocValue() = default;
  static DocValue Null() { return DocValue(); }
  static DocValue Bool(bool b) { return DocValue(Kind::kBool, b ? "true" : "false"); }
  // `json_number` must already be a valid JSON number text.
  static DocValue Number(std::string json_number) {
    return DocValue(Kind::kNumber, std::move(json_number));
  }
  static DocValue Text(std::string text) { return DocValue(Kind::kText, std::move(text)); }
  static DocValue List() { return DocValue(Kind::kList, {}); }
  static DocValue Map() { return DocValue(Kind::kMap, {}); }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  // The text of a scalar: "true"/"false", the JSON number text, or the text itself.
  const std::string& scalar() const { return scalar_; }
  void set_scalar(std::string s) { scalar_ = std::move(s); }

  std::vector<DocValue>& items() { return items_; }
  const std::vector<DocValue>& items() const { return items_; }
  Entries& entries() { return entries_; }
  const Entries& entries() const { return entries_; }

  // Map lookup by exact key; nullptr when absent or when this is not a map.
  const DocValue* Find(std::string_view key) const;
  // Replaces the value of `key` or appends it, keeping the first position of the key.
  void Set(std::string key, DocValue value);

  // Deep merge: keys of `later` override ours; two maps under one key merge key by key.
  void MergeFrom(DocValue later);

  // The value at a dot-separated key path through nested maps; nullptr when absent.
  const DocValue* FindPath(std::string_view dotted) const;

  // Placeholder form: a scalar's text; lists and maps as compact JSON.
  std::string AsText() const;
  std::string ToJson() const;

 private:
  DocValue(Kind kind, std::string scalar) : kind_(kind), scalar_(std::move(scalar)) {}
  void AppendJson(std::string& out) const;

  Kind kind_ = Kind::kNull;
  std::string scalar_;
  std::vector<DocValue> items_;
  Entries entries_;
};

}  // namespace lr::conf
