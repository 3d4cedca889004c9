// Rows of the catalogue as front-end messages, field by field.
#pragma once

#include <utility>

#include "internal/biz/app/views.h"
#include "lumenreel/v1/app/app.pb.h"

namespace lr::service::appconv {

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

// A detail: the row and its tag names.
template <class Row, class Msg>
void Fill(biz::app::Tagged<Row> tagged, Msg* msg) {
  Fill(std::move(tagged.row), msg);
  msg->set_tags(std::move(tagged.tags));
}

// A list reply: the rows in the read's order and the read's total. The rows' texts move into
// the reply, so a long list is held once, not twice.
template <class R, class Msg>
void FillList(biz::app::List<R> list, Msg* msg) {
  msg->mutable_list()->Reserve(msg->list_size() + static_cast<int>(list.rows.size()));
  for (R& row : list.rows) Fill(std::move(row), msg->add_list());
  msg->set_total(list.total);
}

template <class Msg, class R>
Msg ListOf(biz::app::List<R> list) {
  Msg msg;
  FillList(std::move(list), &msg);
  return msg;
}

}  // namespace lr::service::appconv
