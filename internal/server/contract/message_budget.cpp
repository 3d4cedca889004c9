/*
 * Walks protobuf wire bytes against a message descriptor and adds up the memory the parsed message
 * would need, without building it. FitsMessageBudget makes one Estimate per call; its Message
 * reads tag after tag, prices each value by wire type and field, and calls itself for nested
 * messages. All levels share one running total, so the first Add that passes the limit sends false
 * up through every level. Bytes that cannot be read end only their own level, with true.
 */
#include "internal/server/contract/message_budget.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace lr::contract {
namespace {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;

// The reader's own nesting limit; deeper bytes fail to read anyway.
constexpr int kMaxDepth = 100;
// An unknown field is kept as a small record; a text or a message in a list adds a pointer.
constexpr std::size_t kUnknownField = 16;
constexpr std::size_t kPointer = sizeof(void*);
constexpr std::size_t kText = 32;
// A map entry: its node in the map and its key and value.
constexpr std::size_t kMapEntry = 64;

// Reads seven bits per byte, lowest first: 96 01 in hex is 22 + (1 << 7) = 150. Fails when the
// input ends or ten bytes in a row carry the continuation bit; p has moved even then, but *v is
// left alone.
bool Varint(const char*& p, const char* end, uint64_t* v) {
  uint64_t out = 0;
  for (int shift = 0; shift < 64 && p < end; shift += 7) {
    const auto b = static_cast<uint8_t>(*p++);
    out |= static_cast<uint64_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) {
      *v = out;
      return true;
    }
  }
  return false;
}

std::size_t ElementBytes(const FD* f) {
  switch (f->cpp_type()) {
    case FD::CPPTYPE_BOOL:
      return 1;
    case FD::CPPTYPE_INT64:
    case FD::CPPTYPE_UINT64:
    case FD::CPPTYPE_DOUBLE:
      return 8;
    default:
      return 4;
  }
}

class Estimate {
 public:
  Estimate(pb::MessageFactory* factory, std::size_t limit) : factory_(factory), limit_(limit) {}

  // False once the estimate passes the limit.
  bool Message(const char* p, const char* end, const pb::Descriptor* d, int depth) {
    if (depth > kMaxDepth) return true;
    while (p < end) {
      uint64_t tag = 0;
      if (!Varint(p, end, &tag)) return true;
      const FD* f = d->FindFieldByNumber(static_cast<int>(tag >> 3));
      std::size_t cost = 0;
      switch (tag & 7) {
        case 0: {
          uint64_t ignored = 0;
          if (!Varint(p, end, &ignored)) return true;
          cost = Scalar(f);
          break;
        }
        case 1:
        case 5: {
          const std::size_t width = (tag & 7) == 1 ? 8 : 4;
          if (static_cast<std::size_t>(end - p) < width) return true;
          p += width;
          cost = Scalar(f);
          break;
        }
        case 2: {
          uint64_t len = 0;
          // The length is checked against the bytes left before p moves, so a huge one cannot
          // carry p past end.
          if (!Varint(p, end, &len) || len > static_cast<uint64_t>(end - p)) return true;
          const char* payload = p;
          p += len;
          if (f == nullptr) {
            cost = kUnknownField + kText + len;
          } else if (f->is_map()) {
            cost = kMapEntry + len;
          } else if (f->cpp_type() == FD::CPPTYPE_MESSAGE) {
            // Charged before the payload is walked: an empty list item can be two bytes on the
            // wire, yet it costs a pointer and a whole message object.
            if (!Add((f->is_repeated() ? kPointer : 0) + Size(f->message_type()))) return false;
            if (!Message(payload, payload + len, f->message_type(), depth + 1)) return false;
          } else if (f->cpp_type() == FD::CPPTYPE_STRING) {
            cost = (f->is_repeated() ? kPointer : 0) + kText + len;
          } else if (f->is_repeated()) {
            cost = Packed(f, payload, payload + len);
          }
          break;
        }
        default:
          return true;  // groups, or not a wire type at all
      }
      if (!Add(cost)) return false;
    }
    return true;
  }

 private:
  static std::size_t Scalar(const FD* f) {
    if (f == nullptr) return kUnknownField;
    // A singular scalar sits inside its message object, so only list items add memory.
    return f->is_repeated() ? ElementBytes(f) : 0;
  }

  static std::size_t Packed(const FD* f, const char* p, const char* end) {
    const std::size_t bytes = static_cast<std::size_t>(end - p);
    switch (f->type()) {
      case FD::TYPE_FIXED64:
      case FD::TYPE_SFIXED64:
      case FD::TYPE_DOUBLE:
      case FD::TYPE_FIXED32:
      case FD::TYPE_SFIXED32:
      case FD::TYPE_FLOAT:
        return bytes;  // as wide in memory as on the wire
      default: {
        // One value ends at each byte without the continuation bit.
        std::size_t values = 0;
        // For example, 01 96 01 in hex holds two values: 8 bytes in an int32 list, 16 in an int64
        // list.
        for (; p < end; ++p) values += (static_cast<uint8_t>(*p) & 0x80) == 0 ? 1 : 0;
        return values * ElementBytes(f);
      }
    }
  }

  // The empty prototype gives a type's base size, measured once per Estimate and then looked up;
  // without a prototype 64 bytes are assumed.
  std::size_t Size(const pb::Descriptor* d) {
    auto it = sizes_.find(d);
    if (it != sizes_.end()) return it->second;
    const pb::Message* prototype = factory_ != nullptr ? factory_->GetPrototype(d) : nullptr;
    const std::size_t bytes =
        prototype != nullptr ? prototype->GetReflection()->SpaceUsedLong(*prototype) : 64;
    sizes_.emplace(d, bytes);
    return bytes;
  }

  bool Add(std::size_t cost) {
    total_ += cost;
    return total_ <= limit_;
  }

  pb::MessageFactory* factory_;
  std::size_t limit_;
  std::size_t total_ = 0;
  std::unordered_map<const pb::Descriptor*, std::size_t> sizes_;
};

}  // namespace

std::size_t MessageBudget(std::size_t body_bytes) {
  // Bodies up to 65536 bytes get the 1 MiB floor; one of 100 KiB gets 1600 KiB.
  return std::max<std::size_t>(std::size_t{1} << 20, 16 * body_bytes);
}

bool FitsMessageBudget(std::string_view wire, const pb::Message& msg, std::size_t limit) {
  Estimate e(msg.GetReflection()->GetMessageFactory(), limit);
  return e.Message(wire.data(), wire.data() + wire.size(), msg.GetDescriptor(), 0);
}

}  // namespace lr::contract
