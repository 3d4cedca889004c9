/*
 * Splits a multipart/form-data body into files and plain fields, then answers lookups on the
 * result. ReadMultipart takes the boundary from the Content-Type through ParseMediaType, moves one
 * offset through the body from delimiter to delimiter, and reads each part's Content-Disposition
 * with that same parser. A part with a file name becomes a view into the request's body, so the
 * body must outlive the Form; other named parts are copied. FormValue looks in the query string
 * before those copies.
 */
#include "internal/service/common/multipart.h"

#include <strings.h>

#include <cctype>
#include <optional>

#include "internal/service/common/query.h"

namespace lr::service::common {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool IEquals(std::string_view a, std::string_view b) {
  // The sizes must agree first: a view need not end in a NUL, so the length has to bound the
  // comparison.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The media type and its parameters (names lower-cased; quoted values unquoted).
struct MediaType {
  std::string type;
  std::map<std::string, std::string> params;
};

// For form-data; Name="a;b" this gives the type form-data and the parameter name with the value
// a;b. Nothing comes back for an empty type, an empty parameter name, remaining text with no "="
// in it, or an unclosed quote; a trailing semicolon is accepted.
std::optional<MediaType> ParseMediaType(std::string_view v) {
  MediaType mt;
  size_t semi = v.find(';');
  std::string_view type = Trim(v.substr(0, semi));
  if (type.empty()) return std::nullopt;
  for (char c : type) mt.type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = semi == std::string_view::npos ? std::string_view() : v.substr(semi + 1);
  while (!rest.empty()) {
    rest = Trim(rest);
    if (rest.empty()) break;
    size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string name;
    for (char c : Trim(rest.substr(0, eq))) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    rest.remove_prefix(eq + 1);
    rest = Trim(rest);
    std::string value;
    // A quoted value is read character by character, not cut at the next semicolon, since it may
    // contain one. A backslash is dropped and the character after it kept.
    if (!rest.empty() && rest.front() == '"') {
      size_t i = 1;
      bool closed = false;
      for (; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
          value += rest[++i];
        } else if (rest[i] == '"') {
          closed = true;
          break;
        } else {
          value += rest[i];
        }
      }
      if (!closed) return std::nullopt;
      rest.remove_prefix(i + 1);
      size_t next = rest.find(';');
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    } else {
      size_t next = rest.find(';');
      value = std::string(Trim(rest.substr(0, next)));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    if (name.empty()) return std::nullopt;
    // emplace leaves an existing entry alone, so the first of two equal names wins.
    mt.params.emplace(std::move(name), std::move(value));
  }
  return mt;
}

Error Malformed(std::string what) {
  return Error::Plain("multipart: " + std::move(what));
}

}  // namespace

// The pointer leads into files, so it is good only while the Form lives and files is unchanged.
const FormFile* Form::File(std::string_view field) const {
  for (const FormFile& f : files) {
    if (f.field == field) return &f;
  }
  return nullptr;
}

std::vector<const FormFile*> Form::Files(std::string_view field) const {
  std::vector<const FormFile*> out;
  for (const FormFile& f : files) {
    if (f.field == field) out.push_back(&f);
  }
  return out;
}

Result<Form> ReadMultipart(const http::HttpRequest& req) {
  auto mt = ParseMediaType(req.Header("content-type"));
  if (!mt || mt->type != "multipart/form-data") {
    return Error::Plain("request Content-Type isn't multipart/form-data");
  }
  auto b = mt->params.find("boundary");
  // 70 characters is the longest boundary MIME allows.
  if (b == mt->params.end() || b->second.empty() || b->second.size() > 70) {
    return Error::Plain("no multipart boundary param in Content-Type");
  }
  const std::string dash = "--" + b->second;
  const std::string delim = "\r\n" + dash;
  std::string_view body = req.body;

  // The first delimiter may follow a preamble.
  size_t at = body.rfind(dash, 0) == 0 ? 0 : body.find(delim);
  if (at == std::string_view::npos) return Malformed("NextPart: EOF");
  // Offset 0 has two meanings: the body opens with the dashes, or with the line break of delim.
  // Testing the start again picks the right length to skip.
  at += at == 0 && body.rfind(dash, 0) == 0 ? dash.size() : delim.size();

  Form form;
  size_t value_bytes = 0;
  while (true) {
    std::string_view rest = body.substr(at);
    if (rest.rfind("--", 0) == 0) break;  // the closing delimiter
    // Blanks may follow a delimiter before its line break.
    size_t eol = rest.find("\r\n");
    if (eol == std::string_view::npos || !Trim(rest.substr(0, eol)).empty()) {
      return Malformed("expecting a new Part");
    }
    at += eol + 2;
    rest = body.substr(at);
    size_t head_end = rest.find("\r\n\r\n");
    std::string_view head;
    // A part without headers starts with its blank line, so head_end, which could lie in the
    // content, is not used.
    if (rest.rfind("\r\n", 0) == 0) {
      head = {};
      at += 2;
    } else {
      if (head_end == std::string_view::npos) return Malformed("malformed MIME header");
      head = rest.substr(0, head_end);
      at += head_end + 4;
    }
    std::string name, filename;
    bool has_filename = false;
    while (!head.empty()) {
      size_t line_end = head.find("\r\n");
      std::string_view line = head.substr(0, line_end);
      head = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) return Malformed("malformed MIME header line");
      if (!IEquals(Trim(line.substr(0, colon)), "content-disposition")) continue;
      auto cd = ParseMediaType(line.substr(colon + 1));
      // The name then stays empty, unless another header sets it, and the part is dropped below.
      if (!cd || cd->type != "form-data") continue;
      if (auto n = cd->params.find("name"); n != cd->params.end()) name = n->second;
      if (auto f = cd->params.find("filename"); f != cd->params.end()) {
        filename = f->second;
        has_filename = true;
      }
    }
    // delim carries the line break before the dashes, so that break is not counted as content.
    size_t end = body.find(delim, at);
    if (end == std::string_view::npos) return Malformed("unexpected EOF");
    std::string_view content = body.substr(at, end - at);
    at = end + delim.size();
    if (name.empty()) continue;
    // The flag decides, not the text: filename="" still makes a file.
    if (has_filename) {
      form.files.push_back(FormFile{name, filename, content});
    } else {
      // Added up before the copy, so the field that crosses the limit is not stored; a total of
      // exactly kMaxFormValueBytes passes.
      value_bytes += content.size();
      if (value_bytes > kMaxFormValueBytes) return Malformed("message too large");
      form.values.emplace(name, std::string(content));
    }
  }
  return form;
}

std::string FormValue(const http::HttpRequest& req, const Form* form, std::string_view name) {
  // A name present in the query wins even with an empty value: name= gives an empty string and the
  // form is not asked.
  if (auto q = FirstQueryValue(req.raw_query, name)) return *q;
  if (form == nullptr) return {};
  auto it = form->values.find(std::string(name));
  return it == form->values.end() ? std::string() : it->second;
}

}  // namespace lr::service::common
