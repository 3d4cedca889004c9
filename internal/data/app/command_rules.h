// The rule tables of the front-end commands and their checks: each answers the validator's
// message (the sorted failure texts joined by ";"), empty when the command passes.
#pragma once

#include <string>

#include "internal/repo/app/advertising_cmds.h"
#include "internal/repo/app/content_cmds.h"
#include "internal/repo/app/person_cmds.h"
#include "internal/repo/app/popularity_cmds.h"
#include "internal/repo/app/taxonomy_cmds.h"
#include "internal/repo/app/video_cmds.h"

namespace lr::data::frontend {

namespace cmd = repo::app;

std::string Check(const cmd::CategoryListCmd& c);
std::string Check(const cmd::AlbumListCmd& c);
std::string Check(const cmd::TypesListCmd& c);
std::string Check(const cmd::AreaListCmd& c);
std::string Check(const cmd::GetVideoOptionCmd& c);
std::string Check(const cmd::AdvertisingListCmd& c);
std::string Check(const cmd::GetTemplateAppCmd& c);
std::string Check(const cmd::VideoListCmd& c);
std::string Check(const cmd::GetVideoCmd& c);
std::string Check(const cmd::VideoPersonListCmd& c);
// The atlas and article lists share a command but not the order text.
std::string CheckPictureList(const cmd::ContentListCmd& c);
std::string CheckArticleList(const cmd::ContentListCmd& c);
std::string Check(const cmd::GetPictureCmd& c);
std::string Check(const cmd::GetArticleCmd& c);
std::string Check(const cmd::PictureChapterListCmd& c);
std::string Check(const cmd::ArticleChapterListCmd& c);
std::string Check(const cmd::GetPictureChapterCmd& c);
std::string Check(const cmd::GetArticleChapterCmd& c);
std::string Check(const cmd::ActorListCmd& c);
std::string Check(const cmd::GetActorCmd& c);
std::string Check(const cmd::ActorCategoryListCmd& c);
std::string Check(const cmd::RoleListCmd& c);
std::string Check(const cmd::CreateOrUpdatePopCmd& c);
std::string Check(const cmd::GetExtraCmd& c);

}  // namespace lr::data::frontend
