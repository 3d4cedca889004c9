// What the video operations take and give besides the repository's own records.
#pragma once

#include <cstdint>
#include <vector>

#include "internal/biz/pop_windows.h"
#include "internal/repo/album_repo.h"
#include "internal/repo/person_repo.h"
#include "internal/repo/tag_repo.h"
#include "internal/repo/types_repo.h"
#include "internal/repo/video_repo.h"

namespace lr::biz {

// A video form as sent. The row holds the form's columns and the stored form of its play
// sources (an add also its origin and site, an update the video's id); the use case fills in the
// name lists, scores and popularity.
struct VideoForm {
  model::Video video;
  std::vector<repo::SimplePerson> actors;
  std::vector<repo::SimplePerson> directors;
  // Scores from 0 to 10 and the star from 0 to 5, as sent.
  float score_douban = 0;
  float score_imdb = 0;
  float pop_add_score = 0;
  float pop_add_star = 0;
  model::Extra extra;  // the compensation flag and the added counts
  std::vector<int64_t> album_ids;
  std::vector<int64_t> type_ids;
  std::vector<repo::ResTag> tags;
};

// One page of videos; albums[i] holds the album links of videos[i].
struct VideoPage {
  repo::VideoList list;
  std::vector<std::vector<model::AlbumCollection>> albums;
};

// The detail view: the video with its record and every link.
struct VideoView {
  repo::VideoDetail detail;
  std::vector<repo::SimplePerson> actors;
  std::vector<repo::SimplePerson> directors;
  std::vector<model::AlbumCollection> albums;
  std::vector<model::TypeRelation> types;
  std::vector<model::TagRelation> tags;
  PopWindows pop;
};

}  // namespace lr::biz
