// Reads a stored setting document into its record. Strict where the stored form is: the text
// must be one JSON object; numbers must fit their field (integers without fraction or
// exponent, 32-bit fields in range); texts must be strings. Keys are the field table's; keys
// that name no field are skipped; a field whose key is absent keeps the value it had.
#pragma once

#include <span>
#include <string_view>

#include "common/base/error.h"
#include "internal/biz/settings/doc_fields.h"

namespace lr::settings {

enum class KeyCase {
  kExact,
  kAny,  // a key that matches no field exactly names the first one it matches in any letter case
};

// A plain failure naming what did not fit; the fields may then hold part of the document.
Error DecodeSlots(std::string_view text, std::string_view doc_name, std::span<const DocSlot> slots,
                  KeyCase keys);

template <class R>
Error DecodeDoc(std::string_view text, const DocShape<R>& shape, R* rec,
                KeyCase keys = KeyCase::kExact) {
  return DecodeSlots(text, shape.name, SlotsOf(shape, rec), keys);
}

}  // namespace lr::settings
