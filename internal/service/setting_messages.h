// The setting records to and from the settings API's messages, field by field.
#pragma once

#include "internal/biz/settings/setting_docs.h"
#include "lumenreel/v1/system/system.pb.h"

namespace lr::service {

namespace system_api = ::api::duvevi_vovi::v1::system;

// SettingOf is one overload set picked by the message type, so a save handler writes
// SettingOf(req) whatever its document. A new document needs an overload here and a named
// counterpart below.
settings::ImageSetting SettingOf(const system_api::ImageSet& m);
settings::ImageDomainSetting SettingOf(const system_api::ImageDomainSet& m);
settings::MovieSetting SettingOf(const system_api::GetMovieSetReq& m);
settings::BlankSetting SettingOf(const system_api::BlankSet& m);
settings::BaseSetting SettingOf(const system_api::BaseConfSet& m);
settings::CollectVideoSetting SettingOf(const system_api::CollectVideoSet& m);
// Atlas and article messages both become a CollectContentSetting, so the record's type doesn't
// tell which of the two it came from; the caller must keep them apart.
settings::CollectContentSetting SettingOf(const system_api::CollectAtlasSet& m);
settings::CollectContentSetting SettingOf(const system_api::CollectArticleSet& m);
settings::CollectPersonSetting SettingOf(const system_api::CollectPersonSet& m);
settings::PreferencesSetting SettingOf(const system_api::PreferencesSetReq& m);

// The way back has a name per message because C++ can't overload on the return type alone, and
// CollectContentSetting has two targets. Unique names also pass easily as function pointers.
system_api::ImageSet ImageSetOf(const settings::ImageSetting& s);
system_api::ImageDomainSet ImageDomainSetOf(const settings::ImageDomainSetting& s);
system_api::GetMovieSetReq MovieSetOf(const settings::MovieSetting& s);
system_api::BlankSet BlankSetOf(const settings::BlankSetting& s);
system_api::BaseConfSet BaseConfSetOf(const settings::BaseSetting& s);
system_api::CollectVideoSet CollectVideoSetOf(const settings::CollectVideoSetting& s);
system_api::CollectAtlasSet CollectAtlasSetOf(const settings::CollectContentSetting& s);
system_api::CollectArticleSet CollectArticleSetOf(const settings::CollectContentSetting& s);
system_api::CollectPersonSet CollectPersonSetOf(const settings::CollectPersonSetting& s);
system_api::PreferencesSetReq PreferencesSetOf(const settings::PreferencesSetting& s);

}  // namespace lr::service
