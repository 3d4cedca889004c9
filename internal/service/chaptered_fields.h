// The atlas and article messages as the chaptered records. Both name their fields after the
// module ("picture_name", "article_name") around a few shared ones ("publish_state", "chapters"),
// so one table by name serves the two; a field a module's message does not declare (an article
// has no file type) is passed over.
#pragma once

#include <string_view>

#include <google/protobuf/message.h>

#include "internal/biz/chaptered_types.h"

namespace lr::service {

struct ChapteredWire {
  std::string_view module;        // "picture", "article"
  std::string_view chapter_text;  // the chapter's content field
};

inline constexpr ChapteredWire kPictureWire{"picture", "picture_url"};
inline constexpr ChapteredWire kArticleWire{"article", "article_content"};

// The list request's filters, sort and page.
biz::ChapteredQuery ChapteredQueryOf(const google::protobuf::Message& req, const ChapteredWire& w);

// An add or update form: the columns, the popularity share, the links and the chapters. The id
// an update names and the site an add names are the caller's.
biz::ChapteredForm ChapteredFormOf(const google::protobuf::Message& req, const ChapteredWire& w);

// One page into the list reply: a row per item with its albums, and the total.
void WriteChapteredList(const biz::ChapteredPage& page, const ChapteredWire& w,
                        google::protobuf::Message* res);

// The detail view into its reply.
void WriteChapteredDetail(const biz::ChapteredView& view, const ChapteredWire& w,
                          google::protobuf::Message* res);

}  // namespace lr::service
