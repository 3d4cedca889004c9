#include "internal/service/setting_messages.h"

#include <cstdint>
#include <vector>

#include <google/protobuf/repeated_field.h>
#include <google/protobuf/repeated_ptr_field.h>

namespace lr::service {
namespace {

// Enumerated lists are lists of their numbers on both sides.
std::vector<int32_t> List(const google::protobuf::RepeatedField<int32_t>& l) {
  return {l.begin(), l.end()};
}
std::vector<float> List(const google::protobuf::RepeatedField<float>& l) {
  return {l.begin(), l.end()};
}
std::vector<std::string> List(const google::protobuf::RepeatedPtrField<std::string>& l) {
  return {l.begin(), l.end()};
}

template <class T>
void Fill(const std::vector<T>& from, google::protobuf::RepeatedField<T>* to) {
  to->Add(from.begin(), from.end());
}
void Fill(const std::vector<std::string>& from,
          google::protobuf::RepeatedPtrField<std::string>* to) {
  for (const std::string& s : from) to->Add()->assign(s);
}

// The atlas and article messages carry the same fields.
template <class Msg>
settings::CollectContentSetting ContentOf(const Msg& m) {
  return {.sync_cover = m.sync_cover(),
          .put_in_time = m.put_in_time(),
          .random_popularity = m.random_popularity(),
          .random_play = List(m.random_play()),
          .random_score = List(m.random_score()),
          .put_rule = List(m.put_rule()),
          .update_rule = List(m.update_rule()),
          .title_filter = m.title_filter(),
          .title_replace = m.title_replace()};
}

template <class Msg>
Msg ContentMessage(const settings::CollectContentSetting& s) {
  Msg m;
  m.set_sync_cover(s.sync_cover);
  m.set_put_in_time(s.put_in_time);
  m.set_random_popularity(s.random_popularity);
  Fill(s.random_play, m.mutable_random_play());
  Fill(s.random_score, m.mutable_random_score());
  Fill(s.put_rule, m.mutable_put_rule());
  Fill(s.update_rule, m.mutable_update_rule());
  m.set_title_filter(s.title_filter);
  m.set_title_replace(s.title_replace);
  return m;
}

}  // namespace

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

settings::CollectVideoSetting SettingOf(const system_api::CollectVideoSet& m) {
  return {.sync_cover = m.sync_cover(),
          .put_in_time = m.put_in_time(),
          .update_type = m.update_type(),
          .random_popularity = m.random_popularity(),
          .random_play = List(m.random_play()),
          .random_score = List(m.random_score()),
          .put_rule = List(m.put_rule()),
          .update_rule = List(m.update_rule()),
          .title_filter = m.title_filter(),
          .title_replace = m.title_replace()};
}

settings::CollectContentSetting SettingOf(const system_api::CollectAtlasSet& m) {
  return ContentOf(m);
}

settings::CollectContentSetting SettingOf(const system_api::CollectArticleSet& m) {
  return ContentOf(m);
}

settings::CollectPersonSetting SettingOf(const system_api::CollectPersonSet& m) {
  return {.sync_cover = m.sync_cover(),
          .random_popularity = m.random_popularity(),
          .random_views = List(m.random_views()),
          .put_rule = List(m.put_rule()),
          .update_rule = List(m.update_rule()),
          .title_filter = m.title_filter(),
          .title_replace = m.title_replace()};
}

settings::PreferencesSetting SettingOf(const system_api::PreferencesSetReq& m) {
  return {.set = m.set()};
}

system_api::ImageSet ImageSetOf(const settings::ImageSetting& s) {
  system_api::ImageSet m;
  m.set_volume(s.volume);
  Fill(s.img_type, m.mutable_img_type());
  return m;
}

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

system_api::GetMovieSetReq MovieSetOf(const settings::MovieSetting& s) {
  system_api::GetMovieSetReq m;
  m.set_interface_type(s.interface_type);
  m.set_douban_movie_addr(s.douban_movie_addr);
  m.set_douban_person_addr(s.douban_person_addr);
  m.set_douban_cover_addr(s.douban_cover_addr);
  return m;
}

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

system_api::CollectVideoSet CollectVideoSetOf(const settings::CollectVideoSetting& s) {
  system_api::CollectVideoSet m;
  m.set_sync_cover(s.sync_cover);
  m.set_put_in_time(s.put_in_time);
  m.set_update_type(s.update_type);
  m.set_random_popularity(s.random_popularity);
  Fill(s.random_play, m.mutable_random_play());
  Fill(s.random_score, m.mutable_random_score());
  Fill(s.put_rule, m.mutable_put_rule());
  Fill(s.update_rule, m.mutable_update_rule());
  m.set_title_filter(s.title_filter);
  m.set_title_replace(s.title_replace);
  return m;
}

system_api::CollectAtlasSet CollectAtlasSetOf(const settings::CollectContentSetting& s) {
  return ContentMessage<system_api::CollectAtlasSet>(s);
}

system_api::CollectArticleSet CollectArticleSetOf(const settings::CollectContentSetting& s) {
  return ContentMessage<system_api::CollectArticleSet>(s);
}

system_api::CollectPersonSet CollectPersonSetOf(const settings::CollectPersonSetting& s) {
  system_api::CollectPersonSet m;
  m.set_sync_cover(s.sync_cover);
  m.set_random_popularity(s.random_popularity);
  Fill(s.random_views, m.mutable_random_views());
  Fill(s.put_rule, m.mutable_put_rule());
  Fill(s.update_rule, m.mutable_update_rule());
  m.set_title_filter(s.title_filter);
  m.set_title_replace(s.title_replace);
  return m;
}

system_api::PreferencesSetReq PreferencesSetOf(const settings::PreferencesSetting& s) {
  system_api::PreferencesSetReq m;
  m.set_set(s.set);
  return m;
}

}  // namespace lr::service
