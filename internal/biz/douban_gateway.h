// The Douban gateway: its film and person searches, and the download of its cover images into
// the upload folders. The addresses are read whole at every call.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"
#include "internal/biz/douban_reply.h"
#include "internal/global/platform_state.h"

namespace lr::biz {

struct DoubanLimits {
  std::chrono::milliseconds timeout{5000};  // the whole exchange, redirects and body included
  // A longer reply body fails as unreadable.
  size_t max_body = size_t{8} << 20;
};

// value as a URL query component: a space as "+", every byte but letters, digits and "-_.~"
// as a percent escape.
std::string QueryEscape(const std::string& value);

// The search address: base, "?", the fixed query, "key=" name and "id=" identifier (each only
// when given, escaped), without a trailing "&".
std::string DoubanSearchUrl(const std::string& base, const std::string& fixed,
                            const std::string& name, const std::string& id);

// The film search. An unset address fails with MISSING_CONFIGURATION "未配置豆瓣地址"; a
// transport, read or decoding failure is returned; an empty body or "[]" is nothing found. The
// HTTP status is not examined.
// The addresses are platform's film-data addresses.
Result<DoubanVideoReply> GetDoubanVideoList(const Ctx& ctx, const global::PlatformState& platform,
                                            const std::string& name, const std::string& id,
                                            const DoubanLimits& limits);

// The person search, the same way, asking for at most 10 persons.
Result<DoubanPersonReply> GetDoubanPersonList(const Ctx& ctx, const global::PlatformState& platform,
                                              const std::string& name, const std::string& id,
                                              const DoubanLimits& limits);

// Downloads the cover base address followed by image_path into
// "share/static/upload/images/video/" (kind 1) or ".../person/" (any other kind) under the
// working folder, named by the Douban identifier and the path's extension, and answers the
// stored file's path; the empty text when nothing was stored (failures are logged; a reply that
// is not a PNG, JPEG, GIF, WebP, BMP or ICO picture by its first bytes is one). The
// identifier keeps to letters, digits, "-" and "_", the extension to a dot and up to 8 letters
// or digits (else none); the file is written beside its place and renamed into it.
std::string CollectingDoubanImage(const Ctx& ctx, const global::PlatformState& platform,
                                  const std::string& image_path, const std::string& douban_id,
                                  int32_t kind, size_t max_body = size_t{8} << 20);

}  // namespace lr::biz
