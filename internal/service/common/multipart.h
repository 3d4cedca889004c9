// Reading a multipart/form-data body. The body is bounded by its route's limit and is either
// held by the request or, for the uploads and imports, mapped from the temporary file it was
// streamed to; files are views into it, never copies. Only the plain fields are copied, at most
// kMaxFormValueBytes of them together.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "internal/server/transport/http_types.h"

namespace lr::service::common {

inline constexpr size_t kMaxFormValueBytes = size_t{32} << 20;

struct FormFile {
  std::string field;     // the form field's name
  std::string filename;  // as sent
  std::string_view content;
};

struct Form {
  std::multimap<std::string, std::string> values;  // the parts without a file name
  std::vector<FormFile> files;                     // in body order

  // The first file of the field, or null.
  const FormFile* File(std::string_view field) const;
  std::vector<const FormFile*> Files(std::string_view field) const;
};

// Fails when the request is not multipart/form-data with a boundary, or the body is malformed.
Result<Form> ReadMultipart(const http::HttpRequest& req);

// A field's value: from the query string first, then from the form; empty when neither has it.
std::string FormValue(const http::HttpRequest& req, const Form* form, std::string_view name);

}  // namespace lr::service::common
