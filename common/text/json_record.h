// The general JSON encoding read into plain structs, by the rules its message reader keeps: keys
// name fields exactly or in another letter case, unknown keys are ignored, a missing key or a
// null leaves its field (a null list is emptied, a null record reset), a value of the wrong JSON
// type fails and keeps what was read before it, and a later key for the same field wins. A
// struct lists its fields once in a JsonRecord, under the names its failures give.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/base/result.h"
#include "common/text/json_doc.h"

namespace lr::text {

// Where a value goes, for the failure text.
struct JsonSlot {
  std::string_view record;  // "DoubanMovie"
  std::string_view field;   // "numEpisode"
  std::string_view type;    // "int64"; a list names the type of its items
};

// "json: cannot unmarshal <kind>[ <number>] into field <record>.<field> of type <type>".
Error JsonMismatch(const JsonValue& value, const JsonSlot& slot);

// One value other than null into a scalar: a string, a whole number in range, a finite number,
// a bool. Anything else fails and leaves *out.
Error ReadJsonScalar(const JsonValue& value, std::string* out, const JsonSlot& slot);
Error ReadJsonScalar(const JsonValue& value, int32_t* out, const JsonSlot& slot);
Error ReadJsonScalar(const JsonValue& value, int64_t* out, const JsonSlot& slot);
Error ReadJsonScalar(const JsonValue& value, float* out, const JsonSlot& slot);
Error ReadJsonScalar(const JsonValue& value, bool* out, const JsonSlot& slot);

// Equal but for the letter case of A to Z.
bool AsciiEqualFold(std::string_view a, std::string_view b);

// How failures name a scalar's type.
template <class V>
constexpr std::string_view JsonTypeName() {
  if constexpr (std::is_same_v<V, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<V, int32_t>) {
    return "int32";
  } else if constexpr (std::is_same_v<V, int64_t>) {
    return "int64";
  } else if constexpr (std::is_same_v<V, float>) {
    return "float32";
  } else {
    static_assert(std::is_same_v<V, bool>, "no JSON reading for this type");
    return "bool";
  }
}

template <class T>
struct JsonField {
  std::string_view key;
  std::string_view type;
  std::function<Error(const JsonValue&, T*, const JsonSlot&)> read;  // null included
};

template <class T>
class JsonRecord {
 public:
  JsonRecord(std::string_view name, std::vector<JsonField<T>> fields)
      : name_(name), fields_(std::move(fields)) {}

  std::string_view name() const { return name_; }

  // The members of an object over *out, in text order.
  Error Assign(const JsonValue& object, T* out) const {
    for (const auto& [key, value] : object.members) {
      const JsonField<T>* f = FieldFor(key);
      if (f == nullptr) continue;
      if (Error err = f->read(value, out, JsonSlot{name_, f->key, f->type})) return err;
    }
    return {};
  }

  // A whole text over *out: false for the JSON null (nothing read), a failure for text that is
  // not JSON or not an object.
  Result<bool> Decode(std::string_view text, T* out) const {
    auto doc = ParseJsonDocument(text);
    if (!doc.ok()) return doc.TakeError();
    if (doc->kind == JsonValue::Kind::kNull) return false;
    if (doc->kind != JsonValue::Kind::kObject) {
      return Error::Plain(std::string("json: cannot unmarshal ") + JsonKindName(doc->kind) +
                          " into value of type " + std::string(name_));
    }
    if (Error err = Assign(*doc, out)) return err;
    return true;
  }

 private:
  const JsonField<T>* FieldFor(std::string_view key) const {
    for (const auto& f : fields_) {
      if (f.key == key) return &f;
    }
    for (const auto& f : fields_) {
      if (AsciiEqualFold(f.key, key)) return &f;
    }
    return nullptr;
  }

  std::string_view name_;
  std::vector<JsonField<T>> fields_;
};

// A scalar member.
template <class T, class V>
JsonField<T> JsonScalar(std::string_view key, V T::*member,
                        std::string_view type = JsonTypeName<V>()) {
  return {key, type, [member](const JsonValue& v, T* out, const JsonSlot& slot) -> Error {
            if (v.kind == JsonValue::Kind::kNull) return {};
            return ReadJsonScalar(v, &(out->*member), slot);
          }};
}

// A list member: null empties the list, an array replaces it item by item (read_item appends
// one), anything else fails.
template <class V, class ReadItem>
Error ReadJsonList(const JsonValue& v, std::vector<V>* list, const JsonSlot& slot,
                   const ReadItem& read_item) {
  if (v.kind != JsonValue::Kind::kNull && v.kind != JsonValue::Kind::kArray) {
    return JsonMismatch(v, slot);
  }
  list->clear();
  for (const JsonValue& item : v.items) {
    if (Error err = read_item(item)) return err;
  }
  return {};
}

// A list of scalars; a null item reads as the zero value.
template <class T, class V>
JsonField<T> JsonScalars(std::string_view key, std::vector<V> T::*member,
                         std::string_view type = JsonTypeName<V>()) {
  return {key, type, [member](const JsonValue& v, T* out, const JsonSlot& slot) -> Error {
            auto& list = out->*member;
            return ReadJsonList(v, &list, slot, [&](const JsonValue& item) -> Error {
              V x{};
              if (item.kind != JsonValue::Kind::kNull) {
                if (Error err = ReadJsonScalar(item, &x, slot)) return err;
              }
              list.push_back(std::move(x));
              return {};
            });
          }};
}

// A list of records; a null item reads as an empty record, an item that fails midway stays as
// far as it was read.
template <class T, class U>
JsonField<T> JsonRecords(std::string_view key, std::vector<U> T::*member, const JsonRecord<U>& of) {
  return {key, of.name(), [member, &of](const JsonValue& v, T* out, const JsonSlot& slot) -> Error {
            auto& list = out->*member;
            return ReadJsonList(v, &list, slot, [&](const JsonValue& item) -> Error {
              if (item.kind != JsonValue::Kind::kNull && item.kind != JsonValue::Kind::kObject) {
                return JsonMismatch(item, slot);
              }
              list.emplace_back();
              return of.Assign(item, &list.back());
            });
          }};
}

}  // namespace lr::text
