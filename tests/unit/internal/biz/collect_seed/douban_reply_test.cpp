// The Douban replies, the person library and the video collection settings are read into our
// own records; each must read a text exactly as the general reader reads it into the messages
// that described these documents before: the same values, the same failures with the same texts,
// and what a failure leaves behind.
#include "internal/biz/douban_reply.h"

#include <gtest/gtest.h>

#include <google/protobuf/util/message_differencer.h>

#include <string>
#include <vector>

#include "common/pbutil/plain_json.h"
#include "internal/biz/film_video.h"
#include "lumenreel/v1/common/douban.pb.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::biz {
namespace {

namespace pb = ::api::duvevi_vovi::v1::common::douban;
using google::protobuf::util::MessageDifferencer;

// Every field is carried over by hand. One left out here would stay at its default on the message,
// so the comparison would fail for a text that sets it and would go unnoticed if no text does. A
// field added to the record therefore needs a line here and a text that sets it.
void Copy(const DoubanCelebrity& c, pb::DoubanCelebrity* m) {
  m->set_doubanid(c.douban_id);
  m->set_name(c.name);
  m->set_cover(c.cover);
  m->set_localcover(c.local_cover);
  m->set_sex(c.sex);
  m->set_zodiac(c.zodiac);
  m->set_birthday(c.birthday);
  m->set_birthplace(c.birth_place);
  m->set_occupation(c.occupation);
  m->set_career(c.career);
  m->set_moreenglishaka(c.more_english_aka);
  m->set_morechineseaka(c.more_chinese_aka);
  m->set_avatarsmall(c.avatar_small);
  m->set_avatarmedium(c.avatar_medium);
  m->set_avatarlarge(c.avatar_large);
  m->set_introductionurl(c.introduction_url);
  m->set_imdburl(c.imdb_url);
  m->set_introduction(c.introduction);
  m->set_createdat(c.created_at);
  m->set_updatedat(c.updated_at);
}

// ExpectReadAlike picks among the AsMessage overloads by record type. An overload for a further
// record has to stand above that template, because ordinary name lookup inside a template sees
// only what was declared before it.
pb::DoubanVideoReply AsMessage(const DoubanVideoReply& r) {
  pb::DoubanVideoReply out;
  out.set_count(r.count);
  for (const DoubanMovie& v : r.movies) {
    pb::DoubanMovie* m = out.add_movies();
    m->set_doubanid(v.douban_id);
    m->set_year(v.year);
    m->set_rating(v.rating);
    m->set_releasedate(v.release_date);
    m->set_title(v.title);
    m->set_originaltitle(v.original_title);
    m->set_aka(v.aka);
    m->set_summary(v.summary);
    m->set_cover(v.cover);
    m->set_imagesmall(v.image_small);
    m->set_imagemedium(v.image_medium);
    m->set_imagelarge(v.image_large);
    m->set_localcover(v.local_cover);
    m->set_countries(v.countries);
    m->set_genres(v.genres);
    m->set_imdburl(v.imdb_url);
    m->set_language(v.language);
    m->set_quarter(v.quarter);
    m->set_numepisode(v.num_episode);
    m->set_mins(v.mins);
    m->set_subtype(v.sub_type);
    m->set_createdat(v.created_at);
    m->set_updatedat(v.updated_at);
    // The three lists are copied in order, and order counts: by default MessageDifferencer
    // compares repeated fields element by element, so the same people in another sequence would be
    // reported as a difference.
    for (const auto& c : v.directors) Copy(c, m->add_directors());
    for (const auto& c : v.screenwriters) Copy(c, m->add_screenwriters());
    for (const auto& c : v.casts) Copy(c, m->add_casts());
  }
  return out;
}

pb::DoubanPersonReply AsMessage(const DoubanPersonReply& r) {
  pb::DoubanPersonReply out;
  out.set_count(r.count);
  for (const auto& c : r.persons) Copy(c, out.add_persons());
  return out;
}

// Library records have their own set of fields, without createdAt or the avatar sizes for example,
// so they cannot share Copy with the celebrities.
pb::PersonLibrary AsMessage(const PersonLibrary& r) {
  pb::PersonLibrary out;
  for (const auto& x : r.records) {
    pb::PersonLibraryRecord* m = out.add_records();
    m->set_douban_id(x.douban_id);
    m->set_name(x.name);
    m->set_cover(x.cover);
    m->set_local_cover(x.local_cover);
    m->set_sex(x.sex);
    m->set_zodiac(x.zodiac);
    m->set_birthday(x.birthday);
    m->set_birthplace(x.birthplace);
    m->set_occupation(x.occupation);
    m->set_more_english_aka(x.more_english_aka);
    m->set_more_chinese_aka(x.more_chinese_aka);
    m->set_imdb_url(x.imdb_url);
  }
  return out;
}

// Reads text both ways and expects the same outcome.
template <class Record, class Message>
void ExpectReadAlike(const std::string& text, Result<bool> (*read)(std::string_view, Record*)) {
  // Both targets start empty for each text, so whatever they hold after a failure was put there by
  // that text alone.
  Record record;
  Message message;
  auto ours = read(text, &record);
  auto theirs = pbutil::DecodePlain(text, &message);
  // ASSERT leaves only this helper, not the calling loop: the remaining texts still run, but the
  // comparison of contents below is skipped for this one.
  ASSERT_EQ(ours.ok(), theirs.ok()) << text;
  if (ours.ok()) {
    // On success the bool our reader returns has to match the general reader's present flag. On
    // failure there is no value to look at, so the error texts are compared instead.
    EXPECT_EQ(*ours, theirs->present) << text;
  } else {
    EXPECT_EQ(ours.error().message(), theirs.error().message()) << text;
  }
  // Standing outside the branch, this runs after failures too: a record filled halfway must match
  // a message filled halfway. With movies [{"title":"kept"},{"title":5}], both sides have to agree
  // on what remains of the first film and of the second.
  EXPECT_TRUE(MessageDifferencer::Equals(AsMessage(record), message))
      << text << "\nours:   " << AsMessage(record).ShortDebugString()
      << "\ntheirs: " << message.ShortDebugString();
}

TEST(DoubanReplyTest, ReadsTheFilmSearchAsTheGeneralReaderDoes) {
  // No expected values are listed, because the general reader supplies them; a new case is just
  // one more text. In the raw literals a backslash reaches the reader as written, while the
  // \xff\xfe text is an ordinary literal so that the bytes themselves, which are not valid UTF-8,
  // end up in the input. The two long counts are the smallest int64 and one more than the largest.
  const std::vector<std::string> texts = {
      R"({"count":2,"movies":[{"doubanID":"1","title":"甲","numEpisode":24,"quarter":-3},{}]})",
      R"({"COUNT":1,"Movies":[{"DOUBANID":"7","localcover":"/p.jpg","Casts":[{"NAME":"x"}]}]})",
      R"({"extra":{"a":[1,{"b":null}]},"movies":[{"zz":[true],"title":"t","directors":[]}]})",
      R"({"count":null,"movies":null})",
      R"({"movies":[null,{"title":"a","screenwriters":[null,{"sex":"男"}]}]})",
      R"({"count":1,"Count":2,"movies":[{"title":"a"}],"MOVIES":[{"title":"b"}]})",
      R"({"count":-9223372036854775808})",
      R"({"movies":[{"summary":"\u4e2d\ud83d\ude00\/\ud800 \n","aka":"a\"b\\"}]})",
      "{\"movies\":[{\"title\":\"\xff\xfe ok\"}]}",
      " \n{ \"count\" : 1 }\t",
      // Failures, and what each leaves.
      R"({"count":"2"})",
      R"({"count":1.5})",
      R"({"count":1e2})",
      R"({"count":9223372036854775808})",
      R"({"movies":{}})",
      R"({"movies":[1]})",
      R"({"movies":[{"title":"kept"},{"title":5}]})",
      R"({"movies":[{"title":"t","casts":[{"name":"n","createdAt":"x"}]}]})",
      R"({"movies":[{"directors":{}}]})",
      R"({"count":true})",
      R"({"count":3,"movies":[{"title":null,"year":[]}]})",
      // Whole texts that are no object.
      "null",
      "[]",
      "[{\"count\":1}]",
      "5",
      "\"text\"",
      "{oops",
      "",
      "<html>",
      "{} trailing",
  };
  for (const auto& text : texts) {
    // The message type appears in no parameter, so it cannot be deduced and both template
    // arguments are spelled out.
    ExpectReadAlike<DoubanVideoReply, pb::DoubanVideoReply>(text, ReadDoubanVideoReply);
  }
}

TEST(DoubanReplyTest, ReadsThePersonSearchAndTheLibraryAsTheGeneralReaderDoes) {
  // The third text has a good person before a bad one, and the fourth gives a string where the
  // list belongs, so failures inside an element and at the list itself are both compared.
  const std::vector<std::string> persons = {
      R"({"count":1,"persons":[{"doubanID":"9","birthPlace":"北京","moreChineseAka":"别"}]})",
      R"({"PERSONS":[{"introductionURL":"u","imdburl":"i","avatarLarge":"l","updatedAt":7}]})",
      R"({"persons":[{"name":"a"},{"createdAt":1.0}]})",
      R"({"persons":"none"})",
      "null",
  };
  for (const auto& text : persons) {
    ExpectReadAlike<DoubanPersonReply, pb::DoubanPersonReply>(text, ReadDoubanPersonReply);
  }
  // The list key is given in upper and lower case, and the third text fails on a number where
  // birthday takes a string, after one complete record.
  const std::vector<std::string> libraries = {
      R"({"RECORDS":[{"douban_id":"1","name":"甲","local_cover":"/c.jpg","sex":"女"}]})",
      R"({"records":[{"Douban_ID":"2","MORE_ENGLISH_AKA":"e","more_chinese_aka":"c"},null]})",
      R"({"RECORDS":[{"name":"a"},{"birthday":19900101}]})",
      R"({"RECORDS":null})",
      "[]",
  };
  for (const auto& text : libraries) {
    ExpectReadAlike<PersonLibrary, pb::PersonLibrary>(text, ReadPersonLibrary);
  }
}

// ReadCollectVideoSet returns plain settings with no error to compare, so ExpectReadAlike does not
// fit; the expected settings are built from the message instead.
TEST(DoubanReplyTest, ReadsTheVideoCollectionSettingsAsTheGeneralReaderDoes) {
  // 2147483648 is one more than the largest int32 and 1e40 is beyond the largest float, so both
  // fail on range although their syntax is fine.
  const std::vector<std::string> texts = {
      R"({"sync_cover":2,"random_popularity":1,"random_play":[1,null,3],"random_score":[6.5,9.8]})",
      R"({"SYNC_COVER":0,"Random_Score":[1e1,-0.25]})",
      R"({"random_play":null,"random_score":null,"put_rule":[1,2],"update_rule":[0,18]})",
      R"({"title_filter":"a","title_replace":"b","put_in_time":3,"update_type":1})",
      // Unreadable: even a field a harvest does not use spoils the document.
      R"({"random_popularity":1,"title_filter":5})",
      R"({"random_popularity":1,"put_rule":["video_name"]})",
      R"({"random_popularity":1,"random_score":[1e40]})",
      R"({"random_popularity":1,"random_play":[2147483648]})",
      R"({"random_popularity":1,"sync_cover":"2"})",
      "[1]",
      "null",
  };
  for (const auto& text : texts) {
    ::api::duvevi_vovi::v1::system::CollectVideoSet message;
    // Set before decoding, so that a text which decodes without naming sync_cover is still
    // expected to give 1.
    message.set_sync_cover(1);
    VideoHarvestSettings want;
    // Values are copied only if the whole document decodes. After a failure the expected settings
    // stay at their defaults, so a random_popularity of 1 read before the bad field must not show
    // in the result.
    if (pbutil::DecodePlain(text, &message).ok()) {
      want.sync_cover = message.sync_cover();
      want.random_popularity = message.random_popularity();
      want.random_play.assign(message.random_play().begin(), message.random_play().end());
      want.random_score.assign(message.random_score().begin(), message.random_score().end());
    }
    const VideoHarvestSettings got = ReadCollectVideoSet(text);
    EXPECT_EQ(got.sync_cover, want.sync_cover) << text;
    EXPECT_EQ(got.random_popularity, want.random_popularity) << text;
    EXPECT_EQ(got.random_play, want.random_play) << text;
    // Scores are compared exactly, with no tolerance, so a reader that rounds 9.8 differently
    // fails here.
    EXPECT_EQ(got.random_score, want.random_score) << text;
  }
}

}  // namespace
}  // namespace lr::biz
