// The site and tag replies as the printer writes them.
#include <gtest/gtest.h>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/content/site/site.pb.h"
#include "lumenreel/v1/content/tag/tag.pb.h"

namespace {

namespace site = api::duvevi_vovi::v1::content::site;
namespace tag = api::duvevi_vovi::v1::content::tag;

// 64-bit fields as strings, 32-bit fields and enumerations as numbers, zero values and empty
// lists written.
TEST(SiteTagRoutes, ReplyForms) {
  // Nothing is set yet, so this shows that an untouched reply still writes both of its keys.
  site::ListSiteRes sites;
  EXPECT_EQ(lr::contract::PrintReply(sites), R"({"sites":[],"total":0})");
  // The returned pointer refers to an element owned by the list. It is valid while sites lives,
  // must not be deleted, and can be printed alone as below.
  auto* s = sites.add_sites();
  s->set_site_id(12);
  s->set_site_type(1);
  s->set_site_video_count(3);
  s->set_site_order(4);
  EXPECT_EQ(lr::contract::PrintReply(*s),
            R"({"site_id":"12","site_name":"","site_type":1,"site_video_count":"3",)"
            R"("site_picture_count":"0","site_article_count":"0","site_task_count":"0",)"
            R"("created_at":"0","updated_at":"0","created_by":"","site_order":"4",)"
            R"("site_status":0,"site_icon":"","site_icon_type":0,"site_introduction":""})");
  tag::ListTagRes tags;
  auto* t = tags.add_tags();
  t->set_tag_id(5);
  t->set_tag_name("甲");
  // Set by name but expected as the number 4 in the output, while the non-ASCII tag name is
  // expected as it stands, without escapes.
  t->set_tag_module(tag::PersonModule);
  t->set_tag_count(2);
  tags.set_total(1);
  EXPECT_EQ(lr::contract::PrintReply(tags),
            R"({"tags":[{"tag_id":"5","tag_name":"甲","tag_module":4,"tag_count":"2",)"
            R"("created_at":"0"}],"total":1})");
  // Zero values are written, so the empty object means that this reply has no fields at all.
  EXPECT_EQ(lr::contract::PrintReply(site::DelSiteRes()), "{}");
}

}  // namespace
