// The page-template replies as the printer writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/template/template.pb.h"

namespace {

namespace tpl = api::duvevi_vovi::v1::template_;

// Fills one list item and compares the whole JSON text, so key order, key spelling and number form
// are all fixed at once. Fields left unset, such as video_site_id, must still be printed.
TEST(TemplateContract, RepliesUseProtoNamesInDeclarationOrder) {
  tpl::GetTemplateListResponse list;
  auto* t = list.add_list();
  // 64-bit values print as quoted text and 32-bit ones bare: this id becomes "1234567890", while
  // status becomes 1.
  t->set_id(1234567890);
  t->set_name("首页");
  t->set_type(tpl::PC);
  t->set_style_name("style1");
  t->set_adv_lib_id(9);
  t->set_updated_at(1700000000);
  t->set_status(1);
  t->set_publish_status(1);
  // The raw literal keeps its backslashes, so the stored text is {\"a\":1}. The printer escapes
  // both characters, which turns each \" into \\\" in the reply.
  t->set_data(R"({\"a\":1})");
  list.set_total(1);
  EXPECT_EQ(lr::contract::PrintReply(list),
            R"({"list":[{"id":"1234567890","name":"首页","type":2,"style_name":"style1",)"
            R"("video_site_id":"0","article_site_id":"0","picture_site_id":"0","adv_lib_id":"9",)"
            R"("updated_at":"1700000000","created_at":"0","status":1,"publish_status":1,)"
            R"("data":"{\\\"a\\\":1}","publish_time":"0"}],"total":"1"})");

  struct Case {
    const google::protobuf::Message* msg;
    std::string want;
  };
  tpl::CreateTemplateRes created;
  created.set_id(1234567890);
  // Unset lists print as [] and an unset total as "0", not left out. The table only points at its
  // messages, so created must outlive the loop.
  const std::vector<Case> cases = {
      {&tpl::ResponseNull::default_instance(), "{}"},
      {&created, R"({"id":"1234567890"})"},
      {&tpl::GetRecycleTemplateRes::default_instance(), R"({"list":[],"total":"0"})"},
      {&tpl::GetTemplateStyleListRes::default_instance(), R"({"list":[]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(lr::contract::PrintReply(*c.msg), c.want);
}

}  // namespace
