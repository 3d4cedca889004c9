// The stored form of a setting document: a compact JSON object of the record's non-zero
// fields, keys and order those of its field table, every number a JSON number. Other readers
// of the settings table rely on this text byte for byte.
#pragma once

#include <span>
#include <string>

#include "common/base/result.h"
#include "internal/biz/settings/doc_fields.h"

namespace lr::settings {

// Fails, writing nothing, for a float that is not a number or is infinite.
Result<std::string> EncodeSlots(std::span<const DocSlot> slots);

template <class R>
Result<std::string> EncodeDoc(const DocShape<R>& shape, const R& rec) {
  // The slots point into rec; the encoder only reads through them.
  return EncodeSlots(SlotsOf(shape, const_cast<R*>(&rec)));
}

}  // namespace lr::settings
