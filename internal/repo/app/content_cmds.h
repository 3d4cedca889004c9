// Commands of the front-end atlas and article reads and their chapters.
// Each field's rules are in the use case's rule tables (internal/biz/app/command_rules.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lr::repo::app {

// The atlas list and the article list take the same fields.
struct ContentListCmd {
  int32_t limit = 0;
  int32_t offset = 0;
  std::string sort{};   // created_at (default), updated_at, popularity
  std::string order{};  // "asc", "desc", "random"
  int64_t sub_category_id = 0;
  int64_t category_id = 0;
  int64_t price_type = 0;  // 1 free, 2 paid
  int64_t site_id = 0;
  int64_t types = 0;      // joins the type links
  std::string keyword{};  // the name contains it ("%" and "_" are wildcards)
  std::vector<int64_t> id_list{};
};
using PictureListCmd = ContentListCmd;
using ArticleListCmd = ContentListCmd;

struct GetPictureCmd {
  int64_t id = 0;
  int64_t site_id = 0;
};

struct GetArticleCmd {
  int64_t id = 0;
  int64_t site_id = 0;
};

struct PictureChapterListCmd {
  int64_t picture_id = 0;  // 0: the chapters of every atlas
  int32_t limit = 0;
  int32_t offset = 0;
};

struct ArticleChapterListCmd {
  int64_t article_id = 0;  // 0: the chapters of every article
  int32_t limit = 0;
  int32_t offset = 0;
};

struct GetPictureChapterCmd {
  int64_t picture_id = 0;
  int64_t number = 0;
};

struct GetArticleChapterCmd {
  int64_t article_id = 0;
  int64_t number = 0;
};

// The chapters of several atlases or articles that bear one of several numbers, read at once.
struct ChapterNamesCmd {
  std::vector<int64_t> parent_ids{};
  std::vector<int64_t> numbers{};
};

}  // namespace lr::repo::app
