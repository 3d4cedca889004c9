// The field table of a setting record: for each stored key, in stored order, the member it
// fills and the type the reader's failures name. A setting document holds whole numbers, texts
// and lists of whole numbers, single-precision numbers or texts, and nothing else.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lr::settings {

template <class R>
using DocMember =
    std::variant<int32_t R::*, int64_t R::*, std::string R::*, std::vector<int32_t> R::*,
                 std::vector<float> R::*, std::vector<std::string> R::*>;

template <class R>
struct DocField {
  std::string_view key;
  std::string_view type;  // "int32", "[]ImgType", ...
  DocMember<R> member;
};

// A document: the name its reader's failures give it, and its fields.
template <class R>
struct DocShape {
  std::string_view name;
  std::span<const DocField<R>> fields;
};

// One field of one record, for the codec, which knows no record type.
using DocValue = std::variant<int32_t*, int64_t*, std::string*, std::vector<int32_t>*,
                              std::vector<float>*, std::vector<std::string>*>;

struct DocSlot {
  std::string_view key;
  std::string_view type;
  DocValue value;
};

template <class R>
std::vector<DocSlot> SlotsOf(const DocShape<R>& shape, R* rec) {
  std::vector<DocSlot> slots;
  slots.reserve(shape.fields.size());
  for (const DocField<R>& f : shape.fields) {
    slots.push_back(
        {f.key, f.type,
         std::visit([rec](auto member) -> DocValue { return &(rec->*member); }, f.member)});
  }
  return slots;
}

}  // namespace lr::settings
