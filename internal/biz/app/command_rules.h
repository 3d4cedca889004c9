// The rule tables of the front-end commands and the check that walks them. The use case checks
// each command before the repository sees it; a check answers the checker's message (the sorted
// failure texts joined by ";"), empty when the command passes.
#pragma once

#include <string>

#include "common/base/error.h"
#include "internal/repo/app/advertising_cmds.h"
#include "internal/repo/app/content_cmds.h"
#include "internal/repo/app/person_cmds.h"
#include "internal/repo/app/popularity_cmds.h"
#include "internal/repo/app/taxonomy_cmds.h"
#include "internal/repo/app/video_cmds.h"
#include "internal/util/cmdrule/checker.h"

namespace lr::biz::app {

// The table of a command: its fields, each with its rule text.
template <class Cmd>
util::CommandRules<Cmd> RulesOf();

template <>
util::CommandRules<repo::app::CategoryListCmd> RulesOf();
template <>
util::CommandRules<repo::app::AlbumListCmd> RulesOf();
template <>
util::CommandRules<repo::app::TypesListCmd> RulesOf();
template <>
util::CommandRules<repo::app::AreaListCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetVideoOptionCmd> RulesOf();
template <>
util::CommandRules<repo::app::AdvertisingListCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetTemplateAppCmd> RulesOf();
template <>
util::CommandRules<repo::app::VideoListCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetVideoCmd> RulesOf();
template <>
util::CommandRules<repo::app::VideoPersonListCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetPictureCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetArticleCmd> RulesOf();
template <>
util::CommandRules<repo::app::PictureChapterListCmd> RulesOf();
template <>
util::CommandRules<repo::app::ArticleChapterListCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetPictureChapterCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetArticleChapterCmd> RulesOf();
template <>
util::CommandRules<repo::app::ActorListCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetActorCmd> RulesOf();
template <>
util::CommandRules<repo::app::ActorCategoryListCmd> RulesOf();
template <>
util::CommandRules<repo::app::RoleListCmd> RulesOf();
template <>
util::CommandRules<repo::app::CreateOrUpdatePopCmd> RulesOf();
template <>
util::CommandRules<repo::app::GetExtraCmd> RulesOf();
// The atlas and article lists share a command but not the order text: CheckPictureList and
// CheckArticleList.
template <>
util::CommandRules<repo::app::ContentListCmd> RulesOf() = delete;

template <class Cmd>
std::string Check(const Cmd& c) {
  static const util::CommandRules<Cmd> rules = RulesOf<Cmd>();
  return rules.Check(c);
}
std::string CheckPictureList(const repo::app::ContentListCmd& c);
std::string CheckArticleList(const repo::app::ContentListCmd& c);
// The groups' lists are checked as the list of one group would be; no group, nothing to check.
std::string Check(const repo::app::VideoGroupsCmd& c);

// The checker's message as a refusal: 400 "INVALID_PARAMETER" with it, none when it is empty.
Error Checked(std::string message);

}  // namespace lr::biz::app
