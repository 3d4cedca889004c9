// What a message read from wire bytes would hold in memory, estimated from the bytes alone before
// they are read: a short body of empty list items can stand for a large tree of messages.
#pragma once

#include <cstddef>
#include <string_view>

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace lr::contract {

// The most memory the message that a body of body_bytes fills may take: many times what any
// real request needs, few enough that a body of empty items cannot take the process.
std::size_t MessageBudget(std::size_t body_bytes);

// False when reading wire into a message of msg's type would take more than limit bytes.
// Malformed bytes end the estimate; reading them then fails on its own.
bool FitsMessageBudget(std::string_view wire, const google::protobuf::Message& msg,
                       std::size_t limit);

// The decoder's text for a body over its budget.
inline constexpr char kMessageTooLarge[] = "document too large for the message it fills";

}  // namespace lr::contract
