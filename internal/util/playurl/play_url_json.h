// The stored form of a video's play sources: one compact JSON text in the video row, written by
// the video operations and the collection engine and read by the detail view and the front end.
// The list filter looks for `"url":"` in it, so the layout is fixed byte for byte: keys in
// declaration order, no white space, zero values left out, '<', '>' and '&' escaped.
#pragma once

#include <string>
#include <string_view>

#include <google/protobuf/repeated_ptr_field.h>

#include "common/base/result.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::playurl {

using PlayUrl = api::duvevi_vovi::v1::content::video::PlayUrl;
using EpUrl = api::duvevi_vovi::v1::content::video::EpUrl;
using PlayUrlList = google::protobuf::RepeatedPtrField<PlayUrl>;

// "[]" for an empty list. Never fails: text that is not UTF-8 is written as U+FFFD.
std::string Encode(const PlayUrlList& sources);

// Reads the stored form back. The empty text (a harvested film without play lines) is the empty
// list; anything that is not this shape of JSON is refused with a plain failure.
Result<PlayUrlList> Decode(std::string_view text);

}  // namespace lr::playurl
