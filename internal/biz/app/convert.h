// Rows of the catalogue as front-end messages, field by field.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "internal/repo/app/app_repo.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::biz::appconv {

namespace app_api = ::api::duvevi_vovi::v1::app;

void Fill(const model::Categ& row, app_api::Categ* msg);
void Fill(const model::Album& row, app_api::Album* msg);
void Fill(const model::VideoArea& row, app_api::Area* msg);
void Fill(const model::Types& row, app_api::Types* msg);  // the category's name is not carried
void Fill(const model::VideoOption& row, app_api::VideoOption* msg);
void Fill(const model::Advertising& row, app_api::Advertising* msg);
// site_id is the creating admin's identifier: a template has no site of its own.
void Fill(const model::Template& row, app_api::Template* msg);
void Fill(const model::Person& row, app_api::Person* msg);
// With compensation on (f_pop_compensated 1) star and score take the larger value and the
// counters add the compensation; otherwise the row's own values. Star and score stay tenfold.
void Fill(const model::Extra& row, app_api::Extra* msg);
void Fill(const model::PersonCateg& row, app_api::PersonCateg* msg);
// Scores are stored tenfold: 75 is 7.5. Lists carry no tags; the detail passes its tag names.
void Fill(model::Video row, app_api::Video* msg);
void Fill(model::Picture row, app_api::Picture* msg);  // origin stays 0
void Fill(model::Article row, app_api::Article* msg);
void Fill(model::PictureChapter row, app_api::PictureChapter* msg);
// The list read leaves the text out, so list entries carry an empty content.
void Fill(model::ArticleChapter row, app_api::ArticleChapter* msg);

// The tag names of the links in their order, joined by ",".
std::string JoinTags(const std::vector<model::TagRelation>& links);

// A list reply: the rows in the read's order and the read's total. The rows' texts move into
// the reply, so a long list is held once, not twice.
template <class Msg, class R>
Msg ListOf(repo::app::List<R> list) {
  Msg msg;
  msg.mutable_list()->Reserve(static_cast<int>(list.rows.size()));
  for (R& row : list.rows) Fill(std::move(row), msg.add_list());
  msg.set_total(list.total);
  return msg;
}

}  // namespace lr::biz::appconv
