/*
 * Converts the system settings between their API messages and the plain setting structs, in both
 * directions. SettingOf is overloaded on the message type, while the way back has one named
 * function for each message, since atlases and articles share CollectContentSetting and the struct
 * alone could not select the message. The four harvest settings run through one pair of templates,
 * the others are copied field by field. No value is checked or corrected on the way.
 */
#include "internal/service/setting_messages.h"

#include <cstdint>
#include <vector>

#include <google/protobuf/repeated_field.h>
#include <google/protobuf/repeated_ptr_field.h>

namespace lr::service {
namespace {

// Enumerated lists are lists of their numbers on both sides.
std::vector<int32_t> List(const google::protobuf::RepeatedField<int32_t>& l) {
  // The braces build the vector from the iterator pair, so an empty repeated field gives an empty
  // vector.
  return {l.begin(), l.end()};
}
std::vector<float> List(const google::protobuf::RepeatedField<float>& l) {
  return {l.begin(), l.end()};
}
std::vector<std::string> List(const google::protobuf::RepeatedPtrField<std::string>& l) {
  return {l.begin(), l.end()};
}

// Appends without clearing first, so the target has to be empty; the callers here pass fields of a
// message they have just created.
template <class T>
void Fill(const std::vector<T>& from, google::protobuf::RepeatedField<T>* to) {
  to->Add(from.begin(), from.end());
}
void Fill(const std::vector<std::string>& from,
          google::protobuf::RepeatedPtrField<std::string>* to) {
  // String fields have their own container type, in which each element is added first and then
  // assigned.
  for (const std::string& s : from) to->Add()->assign(s);
}

// The harvest settings of videos, atlases, articles and persons share their field names on both
// sides; each kind's record declares the ones it keeps.
template <class Setting, class Msg>
Setting CollectSettingOf(const Msg& m) {
  // Value members that the message does not supply keep whatever the struct's own defaults give
  // them.
  Setting s;
  s.sync_cover = m.sync_cover();
  // The requires test asks whether this struct has the member. Where it does not, the branch is
  // discarded in the template and the message's getter is never compiled, so kinds without the
  // field still build. The fields without a test must exist in every setting and message used
  // here.
  if constexpr (requires { s.put_in_time; }) s.put_in_time = m.put_in_time();
  if constexpr (requires { s.update_type; }) s.update_type = m.update_type();
  s.random_popularity = m.random_popularity();
  if constexpr (requires { s.random_play; }) s.random_play = List(m.random_play());
  if constexpr (requires { s.random_score; }) s.random_score = List(m.random_score());
  if constexpr (requires { s.random_views; }) s.random_views = List(m.random_views());
  s.put_rule = List(m.put_rule());
  s.update_rule = List(m.update_rule());
  s.title_filter = m.title_filter();
  s.title_replace = m.title_replace();
  return s;
}

// Mirror of CollectSettingOf, with the same fields under the same tests. A field added to only one
// of the two would be lost in the other direction. Msg comes first in the template list because
// callers name it, while Setting is deduced from the argument.
template <class Msg, class Setting>
Msg CollectMessageOf(const Setting& s) {
  Msg m;
  m.set_sync_cover(s.sync_cover);
  if constexpr (requires { s.put_in_time; }) m.set_put_in_time(s.put_in_time);
  if constexpr (requires { s.update_type; }) m.set_update_type(s.update_type);
  m.set_random_popularity(s.random_popularity);
  if constexpr (requires { s.random_play; }) Fill(s.random_play, m.mutable_random_play());
  if constexpr (requires { s.random_score; }) Fill(s.random_score, m.mutable_random_score());
  if constexpr (requires { s.random_views; }) Fill(s.random_views, m.mutable_random_views());
  Fill(s.put_rule, m.mutable_put_rule());
  Fill(s.update_rule, m.mutable_update_rule());
  m.set_title_filter(s.title_filter);
  m.set_title_replace(s.title_replace);
  return m;
}

}  // namespace

// The initializers follow the order in which the struct declares its members, as C++ requires for
// designated initializers; reordering the struct breaks these functions.
settings::ImageSetting SettingOf(const system_api::ImageSet& m) {
  return {.volume = m.volume(), .img_type = List(m.img_type())};
}

settings::ImageDomainSetting SettingOf(const system_api::ImageDomainSet& m) {
  return {.movie_cover = m.movie_cover(),
          .atlas_cover = m.atlas_cover(),
          .article_cover = m.article_cover(),
          .person_cover = m.person_cover(),
          .atlas_content_cover = m.atlas_content_cover(),
          .adv_cover = m.adv_cover()};
}

// The message is named as a request, yet it carries the setting's values both ways: MovieSetOf
// fills the same type.
settings::MovieSetting SettingOf(const system_api::GetMovieSetReq& m) {
  return {.interface_type = m.interface_type(),
          .douban_movie_addr = m.douban_movie_addr(),
          .douban_person_addr = m.douban_person_addr(),
          .douban_cover_addr = m.douban_cover_addr()};
}

settings::BlankSetting SettingOf(const system_api::BlankSet& m) {
  return {.ip_list = List(m.ip_list())};
}

settings::BaseSetting SettingOf(const system_api::BaseConfSet& m) {
  return {.cms_code = m.cms_code()};
}

// The overload decides the setting type, and through it which optional harvest fields are copied.
settings::CollectVideoSetting SettingOf(const system_api::CollectVideoSet& m) {
  return CollectSettingOf<settings::CollectVideoSetting>(m);
}

// Atlases and articles arrive as different messages but end in the same struct, so nothing in the
// result tells which of the two it came from.
settings::CollectContentSetting SettingOf(const system_api::CollectAtlasSet& m) {
  return CollectSettingOf<settings::CollectContentSetting>(m);
}

settings::CollectContentSetting SettingOf(const system_api::CollectArticleSet& m) {
  return CollectSettingOf<settings::CollectContentSetting>(m);
}

settings::CollectPersonSetting SettingOf(const system_api::CollectPersonSet& m) {
  return CollectSettingOf<settings::CollectPersonSetting>(m);
}

// The one value passes through as it is, without being interpreted here.
settings::PreferencesSetting SettingOf(const system_api::PreferencesSetReq& m) {
  return {.set = m.set()};
}

// Starts from a fresh message, as Fill relies on; the mutable accessor gives it the list to append
// to.
system_api::ImageSet ImageSetOf(const settings::ImageSetting& s) {
  system_api::ImageSet m;
  m.set_volume(s.volume);
  Fill(s.img_type, m.mutable_img_type());
  return m;
}

// Has to name the same six covers as the SettingOf overload; one left out here would reach the
// reader as the field's default.
system_api::ImageDomainSet ImageDomainSetOf(const settings::ImageDomainSetting& s) {
  system_api::ImageDomainSet m;
  m.set_movie_cover(s.movie_cover);
  m.set_atlas_cover(s.atlas_cover);
  m.set_article_cover(s.article_cover);
  m.set_person_cover(s.person_cover);
  m.set_atlas_content_cover(s.atlas_content_cover);
  m.set_adv_cover(s.adv_cover);
  return m;
}

// Counterpart of the GetMovieSetReq overload, returning the request type itself filled with the
// stored values.
system_api::GetMovieSetReq MovieSetOf(const settings::MovieSetting& s) {
  system_api::GetMovieSetReq m;
  m.set_interface_type(s.interface_type);
  m.set_douban_movie_addr(s.douban_movie_addr);
  m.set_douban_person_addr(s.douban_person_addr);
  m.set_douban_cover_addr(s.douban_cover_addr);
  return m;
}

// The list is copied in order, duplicates included.
system_api::BlankSet BlankSetOf(const settings::BlankSetting& s) {
  system_api::BlankSet m;
  Fill(s.ip_list, m.mutable_ip_list());
  return m;
}

system_api::BaseConfSet BaseConfSetOf(const settings::BaseSetting& s) {
  system_api::BaseConfSet m;
  m.set_cms_code(s.cms_code);
  return m;
}

// Only the message type is named; the template deduces the setting and skips the optional fields
// it does not declare.
system_api::CollectVideoSet CollectVideoSetOf(const settings::CollectVideoSetting& s) {
  return CollectMessageOf<system_api::CollectVideoSet>(s);
}

// Takes the same struct as CollectArticleSetOf, so the caller must know which kind it loaded;
// passing the other kind's record would compile.
system_api::CollectAtlasSet CollectAtlasSetOf(const settings::CollectContentSetting& s) {
  return CollectMessageOf<system_api::CollectAtlasSet>(s);
}

system_api::CollectArticleSet CollectArticleSetOf(const settings::CollectContentSetting& s) {
  return CollectMessageOf<system_api::CollectArticleSet>(s);
}

system_api::CollectPersonSet CollectPersonSetOf(const settings::CollectPersonSetting& s) {
  return CollectMessageOf<system_api::CollectPersonSet>(s);
}

// The setter's name doubles because the field itself is called set.
system_api::PreferencesSetReq PreferencesSetOf(const settings::PreferencesSetting& s) {
  system_api::PreferencesSetReq m;
  m.set_set(s.set);
  return m;
}

}  // namespace lr::service
