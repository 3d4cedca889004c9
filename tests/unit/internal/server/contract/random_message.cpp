/*
 * Fills protobuf messages of any type through reflection, as input for codec tests. Fill walks the
 * descriptor's fields and hands each chosen one to Value, which draws a value by C++ type and sets
 * or appends it; an embedded message goes back to Fill one level deeper, until a depth limit ends
 * the recursion. Every draw, those of Text and Bytes included, advances the one generator rng_, so
 * adding or reordering a draw can change all later values for a given seed.
 */
#include "tests/unit/internal/server/contract/random_message.h"

#include <google/protobuf/descriptor.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace lr::contracttest {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// Pieces that texts are made of: blanks and line breaks, characters the codecs escape or
// quote, non-characters, broken UTF-8 and texts that look like other values.
const std::vector<std::string>& Pieces() {
  // Built once, on the first call, and shared by reference after that. The NUL piece needs its
  // explicit length: made from a bare literal, the string would end at the NUL and come out empty.
  static const std::vector<std::string> pieces = {
      "a",
      "Zz9",
      " ",
      "  ",
      "\t",
      "\r\n",
      "\r",
      "\n",
      "\n\n",
      " x ",
      "\xE4\xB8\xAD\xE6\x96\x87",  // 中文
      "\xF0\x9F\x98\x80",          // U+1F600
      "\xEF\xBF\xBE",
      "\xEF\xBF\xBF",
      "\xEF\xB7\x90",
      "\xEF\xB7\xAF",  // U+FFFE U+FFFF U+FDD0 U+FDEF
      "\xF0\x9F\xBF\xBE",
      "\xF4\x8F\xBF\xBF",  // U+1FFFE U+10FFFF
      "\xEF\xBB\xBF",
      "\xC2\x85",
      "\xE2\x80\xA8",
      "\xEF\xBF\xBD",  // BOM NEL U+2028 U+FFFD
      "\xFF",
      "\xFE",
      "\xC0\x80",
      "\xED\xA0\x80",
      "\xE4\xB8",  // broken UTF-8
      std::string("\0", 1),
      "\x01",
      "\x1F",
      "\x7F",
      "\x08\x0C",
      "<",
      "&amp;",
      "]]>",
      "\"",
      "'",
      "\\",
      "/",
      "[",
      "]",
      "].",
      ".",
      "=",
      "&",
      "+",
      "%2B",
      "%",
      "#",
      ": ",
      "- ",
      "? ",
      "*a",
      "!x",
      "{}",
      "[]",
      "~",
      "null",
      "true",
      "no",
      "1",
      "-0",
      "0x1F",
      "1e5",
      ".nan",
      "NaN",
      "Infinity",
      "@",
      "`",
      "|",
      ">",
  };
  return pieces;
}

// Copies the bit pattern instead of converting the number, so 0x3F800000 becomes 1.0f and not
// 1065353216. Infinities, denormals and NaNs with any payload can come out.
float FloatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

double DoubleFromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

// Joins 0 to 4 pieces, as Below(5) stops at 4, so about one text in five is empty. Neighbours can
// combine: "\r" followed by "\n" reads as one line break.
std::string RandomMessages::Text() {
  std::string s;
  const uint32_t n = Below(5);
  for (uint32_t i = 0; i < n; ++i) s += Pieces()[Below(static_cast<uint32_t>(Pieces().size()))];
  return s;
}

std::string RandomMessages::Bytes() {
  std::string s;
  const uint32_t n = Below(7);
  for (uint32_t i = 0; i < n; ++i) s += static_cast<char>(Below(256));
  return s;
}

void RandomMessages::Value(pb::Message* m, const FD* f, int depth) {
  const pb::Reflection* r = m->GetReflection();
  // Reflection has separate calls for lists and single fields and stops the process when the wrong
  // one is used, so the cases below choose by this flag.
  const bool rep = f->is_repeated();
  using I32 = std::numeric_limits<int32_t>;
  using I64 = std::numeric_limits<int64_t>;
  using F = std::numeric_limits<float>;
  using D = std::numeric_limits<double>;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: {
      const int32_t v = Chance(70) ? Pick<int32_t>({0, 1, -1, I32::min(), I32::max(), 1000000})
                                   : static_cast<int32_t>(rng_());
      rep ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
      break;
    }
    case FD::CPPTYPE_INT64: {
      // 2^53 + 1 is the first positive integer a double cannot hold, so a codec that goes through
      // double changes it. The generator yields 32 bits a draw, hence two draws, the first widened
      // before the shift.
      const int64_t v = Chance(70)
                            ? Pick<int64_t>({0, -1, I64::min(), I64::max(), (int64_t{1} << 53) + 1})
                            : static_cast<int64_t>((uint64_t{rng_()} << 32) | rng_());
      rep ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
      break;
    }
    case FD::CPPTYPE_UINT32: {
      const uint32_t v = Chance(50) ? Pick<uint32_t>({0, 1, 0xFFFFFFFFu}) : rng_();
      rep ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
      break;
    }
    case FD::CPPTYPE_UINT64: {
      const uint64_t v =
          Chance(50) ? Pick<uint64_t>({0, 1, ~uint64_t{0}}) : (uint64_t{rng_()} << 32) | rng_();
      rep ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
      break;
    }
    case FD::CPPTYPE_FLOAT: {
      float v = Chance(70) ? Pick<float>({F::max(), -F::max(), F::quiet_NaN(), F::infinity(),
                                          -F::infinity(), F::min(), F::denorm_min(),
                                          -F::denorm_min(), 0.1f, 1e20f, 1e21f, 1e-7f, -0.0f})
                           : FloatFromBits(rng_());
      if (std::isnan(v)) v = F::quiet_NaN();  // one NaN: the texts carry no payload
      rep ? r->AddFloat(m, f, v) : r->SetFloat(m, f, v);
      break;
    }
    case FD::CPPTYPE_DOUBLE: {
      double v =
          Chance(70)
              ? Pick<double>({D::max(), -D::max(), D::quiet_NaN(), D::infinity(), -D::infinity(),
                              D::min(), D::denorm_min(), 0.1, 1e21, 1e-7, 9007199254740993.0, -0.0})
              : DoubleFromBits((uint64_t{rng_()} << 32) | rng_());
      if (std::isnan(v)) v = D::quiet_NaN();
      rep ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
      break;
    }
    case FD::CPPTYPE_BOOL: {
      const bool v = Chance(50);
      rep ? r->AddBool(m, f, v) : r->SetBool(m, f, v);
      break;
    }
    case FD::CPPTYPE_ENUM: {
      const pb::EnumDescriptor* e = f->enum_type();
      // Numbers the type lacks come from stored rows as well.
      const int v = Chance(70) ? e->value(static_cast<int>(Below(e->value_count())))->number()
                               : Pick<int>({7, -3, 100, I32::max()});
      rep ? r->AddEnumValue(m, f, v) : r->SetEnumValue(m, f, v);
      break;
    }
    case FD::CPPTYPE_STRING: {
      std::string v = f->type() == FD::TYPE_BYTES ? Bytes() : Text();
      rep ? r->AddString(m, f, std::move(v)) : r->SetString(m, f, std::move(v));
      break;
    }
    case FD::CPPTYPE_MESSAGE:
      // The mutable call alone marks a single field as present, so an empty message can remain
      // when Fill skips everything in it.
      Fill(rep ? r->AddMessage(m, f) : r->MutableMessage(m, f), depth + 1);
      break;
  }
}

void RandomMessages::Fill(pb::Message* msg, int depth) {
  const pb::Descriptor* d = msg->GetDescriptor();
  const pb::Reflection* r = msg->GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    if (!Chance(60)) continue;
    // Ends the recursion for types that contain themselves: starting from depth 0, messages go
    // down to depth 3 and hold none of their own there. A map counts as a message field here, so
    // it is skipped at that depth too.
    if (f->cpp_type() == FD::CPPTYPE_MESSAGE && depth >= 3) continue;
    // Setting a second member would clear the first, so the first one drawn keeps the oneof.
    if (f->containing_oneof() != nullptr && r->HasOneof(*msg, f->containing_oneof())) continue;
    // Must come before the list branch, because a map field is also repeated.
    if (f->is_map()) {
      const FD* kf = f->message_type()->map_key();
      const FD* vf = f->message_type()->map_value();
      const uint32_t n = Below(4);
      std::string key = Text();
      for (uint32_t j = 0; j < n; ++j) {
        // Nothing here keeps keys distinct: three entries with bool keys must repeat one.
        pb::Message* e = r->AddMessage(msg, f);
        const pb::Reflection* er = e->GetReflection();
        if (kf->cpp_type() == FD::CPPTYPE_STRING) {
          // Now and then a key alike but for a broken byte.
          key = Chance(30) ? key + Pick<const char*>({"\xFF", "\xFE", "\xC0"}) : Text();
          // Extensions pile up: from "a" the next keys may be "a\xFF" and then "a\xFF\xFE".
          er->SetString(e, kf, key);
        } else {
          Value(e, kf, depth);
        }
        Value(e, vf, depth);
      }
    } else if (f->is_repeated()) {
      const uint32_t n = Below(4);
      for (uint32_t j = 0; j < n; ++j) Value(msg, f, depth);
    } else {
      Value(msg, f, depth);
    }
  }
}

}  // namespace lr::contracttest
