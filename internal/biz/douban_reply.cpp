/*
 * Turns the gateway's film and person replies, and the person library text, into structs through
 * tables that pair a JSON key with a struct member. The tables nest: a film reply holds films, a
 * film holds celebrities, and the person reply reuses the same celebrity table. Each table is a
 * function-local static, built at the first call that needs it and shared afterwards. The three
 * readers only pick the table; the decoding itself and its failures come from Decode, whose result
 * is passed on unchanged.
 */
#include "internal/biz/douban_reply.h"

#include "common/text/json_record.h"

namespace lr::biz {
namespace {

using text::JsonRecord;
using text::JsonRecords;
using text::JsonScalar;

// The keys are the gateway's own.
const JsonRecord<DoubanCelebrity>& CelebrityFields() {
  using C = DoubanCelebrity;
  // Being static, the table is built once, and the language makes a concurrent first call wait for
  // it. The returned reference stays valid for the film and reply tables built on top of it.
  static const JsonRecord<C> record("DoubanCelebrity",
                                    {JsonScalar("doubanID", &C::douban_id),
                                     JsonScalar("name", &C::name),
                                     JsonScalar("cover", &C::cover),
                                     JsonScalar("localCover", &C::local_cover),
                                     JsonScalar("sex", &C::sex),
                                     JsonScalar("zodiac", &C::zodiac),
                                     JsonScalar("birthday", &C::birthday),
                                     JsonScalar("birthPlace", &C::birth_place),
                                     JsonScalar("occupation", &C::occupation),
                                     JsonScalar("career", &C::career),
                                     JsonScalar("moreEnglishAka", &C::more_english_aka),
                                     JsonScalar("moreChineseAka", &C::more_chinese_aka),
                                     JsonScalar("avatarSmall", &C::avatar_small),
                                     JsonScalar("avatarMedium", &C::avatar_medium),
                                     JsonScalar("avatarLarge", &C::avatar_large),
                                     JsonScalar("introductionURL", &C::introduction_url),
                                     JsonScalar("imdbURL", &C::imdb_url),
                                     JsonScalar("introduction", &C::introduction),
                                     JsonScalar("createdAt", &C::created_at),
                                     JsonScalar("updatedAt", &C::updated_at)});
  return record;
}

// Directors, screenwriters and casts all go through CelebrityFields, so a key added there is read
// in these three lists and in the person reply alike.
const JsonRecord<DoubanMovie>& MovieFields() {
  using M = DoubanMovie;
  // The member's C++ type sets the JSON type a key must carry. Year, rating and mins are texts, so
  // "8.5" in quotes is read while a bare 8.5 fails the whole reply; quarter and numEpisode are
  // whole numbers.
  static const JsonRecord<M> record(
      "DoubanMovie", {JsonScalar("doubanID", &M::douban_id),
                      JsonScalar("year", &M::year),
                      JsonScalar("rating", &M::rating),
                      JsonScalar("releaseDate", &M::release_date),
                      JsonScalar("title", &M::title),
                      JsonScalar("originalTitle", &M::original_title),
                      JsonScalar("aka", &M::aka),
                      JsonScalar("summary", &M::summary),
                      JsonScalar("cover", &M::cover),
                      JsonScalar("imageSmall", &M::image_small),
                      JsonScalar("imageMedium", &M::image_medium),
                      JsonScalar("imageLarge", &M::image_large),
                      JsonScalar("localCover", &M::local_cover),
                      JsonScalar("countries", &M::countries),
                      JsonScalar("genres", &M::genres),
                      JsonScalar("imdbURL", &M::imdb_url),
                      JsonScalar("language", &M::language),
                      JsonScalar("quarter", &M::quarter),
                      JsonScalar("numEpisode", &M::num_episode),
                      JsonScalar("mins", &M::mins),
                      JsonScalar("subType", &M::sub_type),
                      JsonScalar("createdAt", &M::created_at),
                      JsonScalar("updatedAt", &M::updated_at),
                      JsonRecords("directors", &M::directors, CelebrityFields()),
                      JsonRecords("screenwriters", &M::screenwriters, CelebrityFields()),
                      JsonRecords("casts", &M::casts, CelebrityFields())});
  return record;
}

// These keys are separate from the gateway's: "douban_id" and "doubanID" differ by an underscore,
// which ignoring letter case does not bridge, so neither celebrity table can stand in for the
// other.
const JsonRecord<PersonLibraryRecord>& LibraryRecordFields() {
  using R = PersonLibraryRecord;
  static const JsonRecord<R> record(
      "PersonLibraryRecord",
      {JsonScalar("douban_id", &R::douban_id), JsonScalar("name", &R::name),
       JsonScalar("cover", &R::cover), JsonScalar("local_cover", &R::local_cover),
       JsonScalar("sex", &R::sex), JsonScalar("zodiac", &R::zodiac),
       JsonScalar("birthday", &R::birthday), JsonScalar("birthplace", &R::birthplace),
       JsonScalar("occupation", &R::occupation),
       JsonScalar("more_english_aka", &R::more_english_aka),
       JsonScalar("more_chinese_aka", &R::more_chinese_aka), JsonScalar("imdb_url", &R::imdb_url)});
  return record;
}

}  // namespace

// Success alone does not mean there is data: a JSON null succeeds with false, so a caller has to
// look at the content of *out too.
Result<bool> ReadDoubanVideoReply(std::string_view text, DoubanVideoReply* out) {
  // The count and the list are read independently and never compared here. A text with count 3 and
  // no movies decodes well, which is why a caller tests both before taking a film.
  static const JsonRecord<DoubanVideoReply> record(
      "DoubanVideoReply", {JsonScalar("count", &DoubanVideoReply::count),
                           JsonRecords("movies", &DoubanVideoReply::movies, MovieFields())});
  return record.Decode(text, out);
}

// Persons use the celebrity table directly as list elements, so a person found by search has the
// same fields as one listed in a film.
Result<bool> ReadDoubanPersonReply(std::string_view text, DoubanPersonReply* out) {
  static const JsonRecord<DoubanPersonReply> record(
      "DoubanPersonReply",
      {JsonScalar("count", &DoubanPersonReply::count),
       JsonRecords("persons", &DoubanPersonReply::persons, CelebrityFields())});
  return record.Decode(text, out);
}

Result<bool> ReadPersonLibrary(std::string_view text, PersonLibrary* out) {
  // The file's "RECORDS" matches this lower-case key only because keys are compared without regard
  // to letter case.
  static const JsonRecord<PersonLibrary> record(
      "PersonLibrary", {JsonRecords("records", &PersonLibrary::records, LibraryRecordFields())});
  return record.Decode(text, out);
}

}  // namespace lr::biz
