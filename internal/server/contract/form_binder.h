// Form values (query strings and x-www-form-urlencoded bodies) into a message and back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/server/contract/form_value.h"

namespace google::protobuf {
class Descriptor;
class Message;
}  // namespace google::protobuf

namespace lr::contract {

using FormValues = std::vector<std::pair<std::string, std::string>>;

// Splits "a=1&b=x+y" into decoded pairs in order. A pair with a bad escape or a ";" is an
// error when strict (a body), and dropped otherwise (a query string, as URL readers do).
// Returns the error text, empty on success.
// With only set, a pair whose key names no field of it is checked but not kept: binding passes
// over it all the same, and a body of millions of such pairs need not be held.
std::string ParseForm(std::string_view text, bool strict, FormValues* out,
                      const google::protobuf::Descriptor* only = nullptr);

// Sets the fields that the keys name (proto or JSON name, either with "[]" appended; other keys
// ignored). A key split at "." names a field of an embedded message ("url.number"); a part
// before the last that is not a singular message is an error. A map entry is named by its key in
// brackets ("counts[k]=1"), an item of a list of messages by its index ("eps[0].name=a", items in
// order; "eps[0]=" alone makes an item without fields). A repeated key fills a list, an empty
// value leaves its field alone, a second value for a single field or a value that does not
// parse is an error. Enumerations take a declared name or a number, by numbers. Returns the error
// text, empty on success.
std::string BindForm(const FormValues& values, google::protobuf::Message* msg, EnumNumbers numbers);

// The message's set fields as a form, in the shapes BindForm reads: proto names, lists as
// repeated keys, embedded messages by dotted names, bytes in base64.
std::string EncodeForm(const google::protobuf::Message& msg);

}  // namespace lr::contract
