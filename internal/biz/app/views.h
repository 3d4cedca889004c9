// What the front-end operations answer: rows of the catalogue, grouped the way each view shows
// them. The lists that may hold a whole table go to the ListOut given for them instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/repo/app/app_repo.h"

namespace lr::biz::app {

template <class R>
using List = repo::app::List<R>;

struct CategVideos {
  model::Categ categ{};
  List<model::Video> videos{};
};

struct AlbumVideos {
  model::Album album{};
  List<model::Video> videos{};
};

// The home's groups; its latest and hot lists go to their outs.
struct VideoRecommendView {
  std::vector<CategVideos> categories{};
  std::vector<AlbumVideos> albums{};
};

struct VideoNavigationView {
  List<model::Categ> categories{};
  List<model::Album> albums{};
};

// A site without such an option list has no year or lang.
struct VideoFilterView {
  List<model::VideoArea> areas{};
  List<model::Categ> sub_categories{};
  List<model::Types> types{};
  std::optional<model::VideoOption> year{};
  std::optional<model::VideoOption> lang{};
};

// A resource with its tag names joined by ",".
template <class Row>
struct Tagged {
  Row row{};
  std::string tags{};
};

struct VideoDetail {
  Tagged<model::Video> video{};
  List<model::Video> like{};
  model::Extra extra{};
};

// One member of a video's cast: the person's link, its picture and the role played.
struct CastMember {
  int64_t id = 0;
  std::string name{};  // the role's
  std::string person_name{};
  int64_t type = 0;
  std::string cover{};
  int32_t cover_type = 0;
  int64_t role_id = 0;
};

struct CategGroup {
  model::Categ categ{};
  std::vector<model::Video> videos{};
};

struct PictureRecommendView {
  List<model::Picture> free{};
  List<model::Picture> hot{};
  List<model::Categ> categories{};
};

struct ArticleRecommendView {
  List<model::Article> hot{};
  List<model::Article> latest{};
  List<model::Article> free{};
  List<model::Categ> categories{};
};

struct ContentFilterView {
  List<model::Categ> categories{};
  List<model::Categ> sub_categories{};
  List<model::Types> types{};
};

struct PictureDetail {
  Tagged<model::Picture> picture{};
  List<model::PictureChapter> chapters{};
  model::Extra extra{};
};

struct ArticleDetail {
  Tagged<model::Article> article{};
  model::Extra extra{};
};

// One resource a summary is asked for, with the episode (and for a video the play source) it
// names.
struct ResourceItem {
  int64_t resource_id = 0;
  int32_t play_index = 0;
  int64_t episode = 0;
};

struct ResourceBasic {
  int64_t id = 0;
  std::string name{};
  std::string cover{};
  int64_t price_type = 0;
  int64_t price = 0;
};

}  // namespace lr::biz::app
