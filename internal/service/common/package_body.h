// The request of an app package delivery, read from its body with the general JSON decoding but
// without a copy of the file data: when the body gives the file data once, as plain base64
// text, the text stays where it lies in the body (a mapped file) and is decoded straight into
// the package file when that is written. Any other body is decoded whole.
#pragma once

#include <string>
#include <string_view>

#include "common/base/result.h"
#include "lumenreel/v1/common/common.pb.h"

namespace lr::service::common {

struct PackageRequest {
  ::api::duvevi_vovi::v1::common::ReceiveAppPackageReq fields;  // file_data empty if data is set
  std::string_view data;  // the file data's base64 text within the body; valid with the body

  bool HasFileData() const { return !data.empty() || !fields.file_data().empty(); }
};

// The request, or the decoder's failure in the words of the general decoding.
Result<PackageRequest> ReadPackageRequest(std::string_view body);

// Writes the file data to path, creating the file or replacing one of that name (mode 0666).
Error WritePackageFile(const std::string& path, const PackageRequest& req);

}  // namespace lr::service::common
