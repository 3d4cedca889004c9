/*
 * Turns a reply body into plain structs in two steps: Decode parses the body into a protobuf
 * message, then calls the converter it was given to move the contents out. FilmListOf converts a
 * page and uses FilmOf for each film, while OverviewOf handles the category counts. The message is
 * local to Decode, so emptying it affects no one else.
 */
#include "internal/util/seedjson/seed_replies.h"

#include <utility>

#include "common/pbutil/plain_json.h"
#include "lumenreel/v1/collect/seed_site.pb.h"

namespace lr::seedjson {
namespace {

namespace seed_doc = ::api::duvevi_vovi::v1::collect::seed;

// The documents are read by the general reader over their descriptors, then moved into the
// plain structs.
SeedSiteFilm FilmOf(seed_doc::Film&& f) {
  // The mutable accessors expose the message's own strings for moving; a field that was not set
  // yields an empty string. The message's texts must not be relied on afterwards.
  SeedSiteFilm film;
  film.file_type = std::move(*f.mutable_file_type());
  film.film_category = std::move(*f.mutable_film_category());
  film.film_sub_category = std::move(*f.mutable_film_sub_category());
  film.file_id = std::move(*f.mutable_file_id());
  film.film_name = std::move(*f.mutable_film_name());
  film.file_size_byte = std::move(*f.mutable_file_size_byte());
  film.film_create_time = std::move(*f.mutable_film_create_time());
  film.film_update_time = std::move(*f.mutable_film_update_time());
  film.play_line_list.reserve(static_cast<size_t>(f.play_line_list_size()));
  for (seed_doc::PlayLine& l : *f.mutable_play_line_list()) {
    // These initialisers have to follow the member order of SeedSitePlayLine, or the code does not
    // compile.
    film.play_line_list.push_back({.play_line_id = std::move(*l.mutable_play_line_id()),
                                   .play_line_name = std::move(*l.mutable_play_line_name()),
                                   .play_line_type = std::move(*l.mutable_play_line_type()),
                                   .play_host = std::move(*l.mutable_play_host()),
                                   .play_path = std::move(*l.mutable_play_path())});
  }
  return film;
}

SeedSiteFilmList FilmListOf(seed_doc::CollectListRes&& page) {
  SeedSiteFilmList out;
  out.total = page.total();
  out.file_list.reserve(static_cast<size_t>(page.file_list_size()));
  // f is a named reference, so it needs the explicit move to bind to FilmOf's parameter.
  for (seed_doc::Film& f : *page.mutable_file_list()) out.file_list.push_back(FilmOf(std::move(f)));
  return out;
}

SeedOverviewReply OverviewOf(seed_doc::OverviewReply&& reply) {
  SeedOverviewReply out;
  out.film_overview_list.reserve(static_cast<size_t>(reply.film_overview_list_size()));
  for (seed_doc::FilmOverview& e : *reply.mutable_film_overview_list()) {
    out.film_overview_list.push_back(
        {.film_category = std::move(*e.mutable_film_category()),
         .film_sub_category = std::move(*e.mutable_film_sub_category()),
         .film_count = std::move(*e.mutable_film_count())});
  }
  return out;
}

// Callers name only Msg; T follows from the converter's return type, so FilmListOf makes it
// SeedSiteFilmList.
template <class Msg, class T>
Result<SeedRead<T>> Decode(std::string_view body, T (*plain)(Msg&&)) {
  Msg msg;
  auto read = pbutil::DecodePlain(body, &msg);
  // A failed read returns before the conversion, so a partly filled message never reaches the
  // caller.
  if (!read.ok()) return read.TakeError();
  return SeedRead<T>{.present = read->present, .value = plain(std::move(msg))};
}

}  // namespace

Result<SeedRead<SeedSiteFilmList>> DecodeFilmList(std::string_view body) {
  return Decode<seed_doc::CollectListRes>(body, FilmListOf);
}

Result<SeedRead<SeedOverviewReply>> DecodeOverview(std::string_view body) {
  return Decode<seed_doc::OverviewReply>(body, OverviewOf);
}

}  // namespace lr::seedjson
