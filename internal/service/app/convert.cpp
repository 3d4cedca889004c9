/*
 * Copies catalogue rows into front-end messages, field by field. Overloads that take a const
 * reference copy the texts and leave the row intact, while those for videos, pictures, articles
 * and chapters take the row by value and move its texts out. Pictures and articles share one
 * template for their common fields. No state is kept and the target is not cleared first, so a
 * message that is reused must be cleared by the caller, as ReplyList does between rows. Most
 * values pass unchanged; video scores are scaled and the extra counters may be compensated.
 */
#include "internal/service/app/convert.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "internal/constant/types.h"
#include "internal/service/popularity_fields.h"

namespace lr::service::appconv {
namespace {

// Compensated counters add as the stored 64-bit values wrap, never as undefined overflow.
int64_t Plus(int64_t a, int64_t b) {
  // Unsigned addition wraps modulo 2^64, so 9223372036854775807 plus 1 gives -9223372036854775808.
  // Negative values still add up as expected: 10 plus -3 gives 7.
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Atlases and articles carry the same columns and fields; the texts move out of the row.
template <class Row, class Msg>
void FillChaptered(Row& row, Msg* msg) {
  // The row is a non-const reference, so its texts are really moved out and must not be read
  // afterwards. The callers pass their own by-value parameter, which ends with the call. A field
  // that only one of the two row types has cannot go in here, because the template is compiled for
  // both.
  msg->set_id(row.id);
  msg->set_name(std::move(row.name));
  msg->set_categ_id(row.categ_id);
  msg->set_categ_name(std::move(row.categ_name));
  msg->set_subcateg_id(row.subcateg_id);
  msg->set_subcateg_name(std::move(row.subcateg_name));
  msg->set_publish_status(row.publish_status);
  msg->set_price(row.price);
  msg->set_price_type(row.price_type);
  msg->set_author(std::move(row.author));
  msg->set_status(row.status);
  msg->set_introduction(std::move(row.introduction));
  msg->set_cover_vertical(std::move(row.cover_vertical));
  msg->set_cover_horizontal(std::move(row.cover_horizontal));
  msg->set_chapter_count(row.chapter_count);
  msg->set_popularity(row.popularity);
  msg->set_keywords(std::move(row.keywords));
  msg->set_site_id(row.site_id);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

}  // namespace

// The row is only read, so the caller may go on using it. FillList passes its rows as rvalues,
// which bind to this const reference and are copied.
void Fill(const model::Categ& row, app_api::Categ* msg) {
  msg->set_id(row.id);
  msg->set_module(row.module);
  msg->set_name(row.name);
  msg->set_cover(row.cover);
  msg->set_parent_id(row.parent_id);
  msg->set_order(row.order);
  msg->set_status(row.status);
  msg->set_site_id(row.site_id);
  msg->set_position(row.position);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::Album& row, app_api::Album* msg) {
  msg->set_id(row.id);
  msg->set_module(row.module);
  msg->set_name(row.name);
  msg->set_order(row.order);
  msg->set_status(row.status);
  msg->set_position(row.position);
  msg->set_price(row.price);
  msg->set_price_type(row.price_type);
  msg->set_site_id(row.site_id);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::VideoArea& row, app_api::Area* msg) {
  msg->set_id(row.id);
  msg->set_name(row.name);
  msg->set_order(row.order);
  msg->set_site_id(row.site_id);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::Types& row, app_api::Types* msg) {
  msg->set_id(row.id);
  msg->set_module(row.module);
  msg->set_name(row.name);
  msg->set_order(row.order);
  msg->set_status(row.status);
  msg->set_categ_id(row.categ_id);
  msg->set_site_id(row.site_id);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::VideoOption& row, app_api::VideoOption* msg) {
  msg->set_id(row.id);
  msg->set_key(row.key);
  msg->set_value(row.value);
  msg->set_site_id(row.site_id);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::Advertising& row, app_api::Advertising* msg) {
  msg->set_id(row.id);
  msg->set_type(row.type);
  msg->set_order(row.order);
  msg->set_name(row.name);
  msg->set_library_id(row.library_id);
  msg->set_image_type(row.image_type);
  // The names differ between the two sides here and on the next line: image feeds image_url, and
  // world_style feeds word_style.
  msg->set_image_url(row.image);
  msg->set_word_style(row.world_style);
  msg->set_show_position(row.show_position);  // the stored JSON array, unparsed
  msg->set_show_time(row.show_time);
  msg->set_jump_addr(row.jump_addr);
  msg->set_status(row.status);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::Template& row, app_api::Template* msg) {
  msg->set_id(row.id);
  msg->set_name(row.name);
  msg->set_style(row.style);
  msg->set_video_site_id(row.video_site_id);
  msg->set_article_site_id(row.article_site_id);
  msg->set_picture_site_id(row.picture_site_id);
  msg->set_adv_lib_id(row.adv_lib_id);
  msg->set_site_id(row.create_admin_id);
  msg->set_data(row.data);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

// Serves the single actor as well as the actor and search lists. When a list is streamed, the same
// message is filled again for the next row, after a Clear by ReplyList.
void Fill(const model::Person& row, app_api::Person* msg) {
  msg->set_id(row.id);
  msg->set_name(row.name);
  msg->set_name_alias(row.name_alias);
  msg->set_name_eng(row.name_eng);
  msg->set_categ_id(row.categ_id);
  msg->set_categ_name(row.categ_name);
  msg->set_area_id(row.area_id);
  msg->set_area_name(row.area_name);
  msg->set_gender(row.gender);
  msg->set_blood_type(row.blood_type);
  msg->set_constellation(row.constellation);
  msg->set_height(row.height);
  msg->set_weight(row.weight);
  msg->set_nationality(row.nationality);
  msg->set_ethnic(row.ethnic);
  msg->set_birthday(row.birthday);
  msg->set_birthplace(row.birthplace);
  msg->set_profession(row.profession);
  msg->set_brokerage(row.brokerage);
  msg->set_weibo(row.weibo);
  msg->set_school(row.school);
  msg->set_main_work(row.main_work);
  msg->set_relation(row.relation);
  msg->set_introduction(row.introduction);
  msg->set_cover_vertical(row.cover_vertical);
  msg->set_avatar(row.avatar);
  msg->set_detail(row.detail);
  msg->set_status(row.status);
  msg->set_site_id(row.site_id);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(const model::Extra& row, app_api::Extra* msg) {
  msg->set_id(row.id);
  msg->set_res_id(row.res_id);
  msg->set_module(static_cast<int32_t>(row.module));
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
  // Stars and score stay tenfold here; a count the front end does not show is passed over.
  const bool compensated = row.pop_compensated == constant::kCompensated;
  // Ratings take the larger value because a sum could leave their scale. A star of 45 with a
  // compensation of 48 gives 48, and with 40 it stays 45, so compensation never lowers a rating.
  msg->set_pop_star(compensated ? std::max(row.pop_star, row.pop_add_star) : row.pop_star);
  msg->set_pop_score(compensated ? std::max(row.pop_score, row.pop_add_score) : row.pop_score);
  // The table pairs a member pointer for the kept count with one for its compensation and the name
  // of the message field, so one loop handles the counters and a further one needs a table entry,
  // not a line here.
  for (const PopCount& c : kPopCounts) {
    // This test must precede the next line, where reading through a null member pointer would be
    // undefined.
    if (c.kept == nullptr) continue;
    // A kept count of 100 with a compensation of 25 is sent as 125 when compensation is on and as
    // 100 when it is off.
    SetPopInteger(msg, "", c.name, compensated ? Plus(row.*c.kept, row.*c.add) : row.*c.kept);
  }
}

void Fill(const model::PersonCateg& row, app_api::PersonCateg* msg) {
  msg->set_id(row.id);
  msg->set_name(row.name);
  msg->set_status(row.status);
  msg->set_site_id(row.site_id);
  msg->set_order(row.order);
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

// Taking the row by value lets the caller choose: an rvalue has its texts moved through to the
// message, an lvalue is copied once and stays usable.
void Fill(model::Video row, app_api::Video* msg) {
  msg->set_id(row.id);
  msg->set_name(std::move(row.name));
  msg->set_name_alias(std::move(row.name_alias));
  msg->set_categ_id(row.categ_id);
  msg->set_categ_name(std::move(row.categ_name));
  msg->set_subcateg_id(row.subcateg_id);
  msg->set_subcateg_name(std::move(row.subcateg_name));
  msg->set_introduction(std::move(row.introduction));
  msg->set_cover_horizontal(std::move(row.cover_horizontal));
  msg->set_cover_vertical(std::move(row.cover_vertical));
  msg->set_origin(row.origin);
  msg->set_status(row.status);
  msg->set_area(std::move(row.area));
  msg->set_area_id(row.area_id);
  msg->set_year(std::move(row.year));
  msg->set_lang(std::move(row.lang));
  msg->set_publish_status(row.publish_status);
  msg->set_actors(std::move(row.actors));
  msg->set_directors(std::move(row.directors));
  msg->set_release_date(std::move(row.release_date));
  msg->set_episode(std::move(row.episode));
  msg->set_episode_total(std::move(row.episode_total));
  msg->set_duration(std::move(row.duration));
  // The cast comes before the division so that the fraction survives: 75 becomes 7.5, where
  // integer division would give 7.
  msg->set_score_douban(static_cast<float>(row.score_douban) / 10.0f);
  msg->set_score_imdb(static_cast<float>(row.score_imdb) / 10.0f);
  msg->set_note(std::move(row.note));
  msg->set_play_url(std::move(row.play_url));
  msg->set_highlight(std::move(row.highlight));
  msg->set_price(row.price);
  msg->set_price_type(row.price_type);
  msg->set_site_id(row.site_id);
  // Sent as the row holds it; compensation touches only the Extra message.
  msg->set_popularity(row.popularity);
  // Scaled down here but not in Extra: a stored 83 reads 8.3 on the video and 83 in its extra
  // part.
  msg->set_score(static_cast<float>(row.score) / 10.0f);
  msg->set_keywords(std::move(row.keywords));
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
  msg->set_name_eng(std::move(row.name_eng));
}

void Fill(model::Picture row, app_api::Picture* msg) {
  FillChaptered(row, msg);
  // Read after FillChaptered has emptied the texts, which is fine for a number: picture_count is
  // not among the fields moved out.
  msg->set_picture_count(row.picture_count);
}

void Fill(model::Article row, app_api::Article* msg) {
  // Articles have no field beyond the shared ones, so a column added for articles alone belongs
  // here and not in the template.
  FillChaptered(row, msg);
}

void Fill(model::PictureChapter row, app_api::PictureChapter* msg) {
  msg->set_id(row.id);
  msg->set_picture_id(row.picture_id);
  msg->set_name(std::move(row.name));
  msg->set_number(row.number);
  // The address text is moved out of the by-value row, so a long chapter list does not hold it
  // twice.
  msg->set_url(std::move(row.url));
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

void Fill(model::ArticleChapter row, app_api::ArticleChapter* msg) {
  msg->set_id(row.id);
  msg->set_article_id(row.article_id);
  msg->set_name(std::move(row.name));
  msg->set_number(row.number);
  // A chapter's whole text can be long, so it is handed over by move and not copied.
  msg->set_content(std::move(row.content));
  msg->set_created_at(row.created_at);
  msg->set_updated_at(row.updated_at);
}

}  // namespace lr::service::appconv
