// The advertising contract as the decoders, the validator and the reply printer see it: the exact
// rule texts, query keys and kinds, and reply forms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "internal/server/contract/operation.h"
#include "lumenreel/v1/advertising/advertising.pb.h"

namespace lr::advtest {
namespace {

namespace pb = ::api::duvevi_vovi::v1::advertising;

// Repeats s n times, so n counts copies, not bytes. The tests pass one Chinese character of three
// UTF-8 bytes: Runes(han, 30) is 90 bytes but 30 runes, and would fail a limit of 30 that counted
// bytes. Zero or a negative n gives an empty string.
std::string Runes(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Turns a typed filler into a factory returning the base message, so that requests of different
// types fit in one table. Callers must name M, because it cannot be deduced from a lambda through
// std::function.
template <class M>
std::function<std::unique_ptr<contract::Message>()> Make(std::function<void(M&)> fill) {
  // The filler is captured by copy, since the factory runs long after Make has returned. Each call
  // builds a new message.
  return [fill] {
    auto m = std::make_unique<M>();
    fill(*m);
    return std::unique_ptr<contract::Message>(std::move(m));
  };
}

// Each case builds one request, validates it and compares the complete text. A request that breaks
// two rules is expected to report one of them, so the two-fault rows pin down which rule is
// checked first.
TEST(AdvertisingContract, RequestsFailOnTheirFirstRuleWithItsText) {
  const std::string han = "广";
  struct Case {
    const char* name;
    std::function<std::unique_ptr<contract::Message>()> make;
    std::string want;  // empty: valid
  };
  // The inner lambda copies its values with [=]. The parameters of lib are gone by the time the
  // loop calls the factory, so capturing them by reference would leave it reading dead strings.
  auto lib = [&](std::string name, int32_t icon, std::string intro, int32_t status) {
    return Make<pb::AddAdvLibraryReq>([=](pb::AddAdvLibraryReq& m) {
      m.set_name(name);
      m.set_icon_type(icon);
      m.set_intro(intro);
      m.set_status(status);
    });
  };
  // The kind and the positions are left unset. The rows that pass therefore also show that an
  // advertisement without them breaks no rule.
  auto ad = [&](int64_t lib_id, std::string name, int32_t show_time, int32_t status) {
    return Make<pb::AddAdvertisingReq>([=](pb::AddAdvertisingReq& m) {
      m.set_library_id(lib_id);
      m.set_name(name);
      m.set_show_time(show_time);
      m.set_status(status);
    });
  };
  // Limits are tested from both sides: 30 and 31 runes for a name, 1000 and 1001 for an intro, 100
  // and 101 for show time, 500 and 501 for a page. When a limit changes, both rows of its pair
  // have to move.
  const std::vector<Case> cases = {
      {"library: 30 Chinese characters, status 0", lib(Runes(han, 30), 1, "", 0), ""},
      {"library: 31 characters", lib(Runes(han, 31), 1, "", 1),
       "invalid AddAdvLibraryReq.Name: value length must be between 1 and 30 runes, inclusive"},
      {"library: empty name and icon kind 3 report the name only", lib("", 3, "", 1),
       "invalid AddAdvLibraryReq.Name: value length must be between 1 and 30 runes, inclusive"},
      {"library: no icon kind", lib("a", 0, "", 1),
       "invalid AddAdvLibraryReq.IconType: value must be in list [1 2]"},
      {"library: 1000-character intro", lib("a", 2, Runes(han, 1000), 2), ""},
      {"library: 1001", lib("a", 2, Runes(han, 1001), 2),
       "invalid AddAdvLibraryReq.Intro: value length must be at most 1000 runes"},
      {"library: status 3", lib("a", 1, "", 3),
       "invalid AddAdvLibraryReq.Status: value must be in list [0 1 2]"},
      {"library update: status 0 and any icon kind",
       Make<pb::UpdateAdvLibraryReq>([](pb::UpdateAdvLibraryReq& m) {
         // Status stays at zero, which adding a library accepts and updating refuses. The icon
         // kind 9 lies outside the list used for adding, yet the expected error is the one about
         // status.
         m.set_id(1);
         m.set_name("a");
         m.set_icon_type(9);
       }),
       "invalid UpdateAdvLibraryReq.Status: value must be in list [1 2]"},
      {"library update: no id", Make<pb::UpdateAdvLibraryReq>([](auto&) {}),
       "invalid UpdateAdvLibraryReq.Id: value must be greater than 0"},
      {"delete: no id", Make<pb::DeleteReq>([](auto&) {}),
       "invalid DeleteReq.Id: value must be greater than 0"},
      {"order: no id, any order",
       Make<pb::AdjustOrderReq>([](pb::AdjustOrderReq& m) { m.set_order(-4); }),
       "invalid AdjustOrderReq.Id: value must be greater than 0"},
      {"status: 0", Make<pb::UpdateStatusReq>([](pb::UpdateStatusReq& m) { m.set_id(3); }),
       "invalid UpdateStatusReq.Status: value must be in list [1 2]"},
      {"library info: no id", Make<pb::GetAdvLibraryReq>([](auto&) {}),
       "invalid GetAdvLibraryReq.Id: value must be greater than 0"},
      {"library list: status 3",
       Make<pb::ListAdvLibraryReq>([](pb::ListAdvLibraryReq& m) { m.set_status(3); }),
       "invalid ListAdvLibraryReq.Status: value must be in list [0 1 2]"},
      {"positions and show time carry no rules", Make<pb::AdvPositionReq>([](auto&) {}), ""},
      {"show time read without a library", Make<pb::GetAdvLibraryShowTimeReq>([](auto&) {}), ""},
      {"ad: show time 100, 0 and -5 pass", ad(1, "a", 100, 1), ""},
      {"ad: negative show time", ad(1, "a", -5, 2), ""},
      {"ad: show time 101", ad(1, "a", 101, 1),
       "invalid AddAdvertisingReq.ShowTime: value must be less than or equal to 100"},
      {"ad: library 0 and status 3 report the library only", ad(0, "a", 1, 3),
       "invalid AddAdvertisingReq.LibraryId: value must be greater than 0"},
      {"ad: 30 characters", ad(1, Runes(han, 30), 1, 1), ""},
      {"ad: 31 characters", ad(1, Runes(han, 31), 1, 1),
       "invalid AddAdvertisingReq.Name: value length must be between 1 and 30 runes, inclusive"},
      {"ad: status 0", ad(1, "a", 1, 0),
       "invalid AddAdvertisingReq.Status: value must be in list [1 2]"},
      {"ad update: show time 5000 passes",
       Make<pb::UpdateAdvertisingReq>([](pb::UpdateAdvertisingReq& m) {
         // Adding refuses a show time above 100, while this update lets 5000 through. The
         // identifier, name and status are filled in so that no other rule can fail first.
         m.set_id(1);
         m.set_name("a");
         m.set_show_time(5000);
         m.set_status(2);
       }),
       ""},
      {"ad update: no name",
       Make<pb::UpdateAdvertisingReq>([](pb::UpdateAdvertisingReq& m) { m.set_id(1); }),
       "invalid UpdateAdvertisingReq.Name: value length must be between 1 and 30 runes, "
       "inclusive"},
      {"show time update: 0", Make<pb::UpdateAdvShowTimeReq>([](auto&) {}),
       "invalid UpdateAdvShowTimeReq.ShowTime: value must be greater than 0"},
      {"show time update: no library passes",
       Make<pb::UpdateAdvShowTimeReq>([](pb::UpdateAdvShowTimeReq& m) { m.set_show_time(7); }), ""},
      {"ad info: no id", Make<pb::GetAdvertisingReq>([](auto&) {}),
       "invalid GetAdvertisingReq.Id: value must be greater than 0"},
      {"ad list: 500",
       Make<pb::ListAdvertisingReq>([](pb::ListAdvertisingReq& m) { m.set_limit(500); }), ""},
      {"ad list: 501",
       Make<pb::ListAdvertisingReq>([](pb::ListAdvertisingReq& m) { m.set_limit(501); }),
       "invalid ListAdvertisingReq.Limit: value must be less than or equal to 500"},
      {"ad list: status 3",
       Make<pb::ListAdvertisingReq>([](pb::ListAdvertisingReq& m) { m.set_status(3); }),
       "invalid ListAdvertisingReq.Status: value must be in list [0 1 2]"},
      {"batch delete: no ids", Make<pb::BatchDeletedReq>([](auto&) {}),
       "invalid BatchDeletedReq.Ids: value must contain at least 1 item(s)"},
      {"batch status: no ids", Make<pb::BatchUpdateStatusReq>([](auto&) {}),
       "invalid BatchUpdateStatusReq.Ids: value must contain at least 1 item(s)"},
      {"batch status: status 0",
       Make<pb::BatchUpdateStatusReq>([](pb::BatchUpdateStatusReq& m) { m.add_ids(1); }),
       "invalid BatchUpdateStatusReq.Status: value must be in list [1 2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto msg = c.make();
    Error err = contract::Validate(*msg);
    // An empty text marks a valid request. The continue keeps it away from the assertions below,
    // which require an error.
    if (c.want.empty()) {
      EXPECT_FALSE(err) << err.message();
      continue;
    }
    // Fatal, because the code, reason and text mean nothing without an error. It ends the whole
    // test, so later rows are not tried after an unexpected pass.
    ASSERT_TRUE(err);
    EXPECT_EQ(err.code(), 400);
    EXPECT_EQ(err.reason(), "VALIDATOR");
    EXPECT_EQ(err.message(), c.want);
  }
}

TEST(AdvertisingContract, QueryKeysAndKinds) {
  // The paging keys keep their capital letter; lower-case ones name no field.
  pb::ListAdvLibraryReq libs;
  // DecodeQuery returns an error that is false on success. The identifier of this request is text,
  // so x1 is accepted here, while GetAdvLibraryReq below refuses letters in its own.
  ASSERT_FALSE(contract::DecodeQuery("Offset=10&Limit=5&offset=3&limit=4&id=x1", &libs));
  EXPECT_EQ(libs.offset(), 10);
  EXPECT_EQ(libs.limit(), 5);
  EXPECT_EQ(libs.id(), "x1");

  struct Case {
    const char* query;
    int want_kind;  // -1: decoding fails
  };
  // A kind may be given by name or by number, under either spelling of the key: CarouselAdv and 3
  // both give 3. The undeclared number 9, an unknown name and a repeated key all fail. A query
  // without the key leaves the kind at 0.
  const Case cases[] = {
      {"adv_type=CarouselAdv", 3}, {"advType=3", 3},   {"adv_type=ColumnAdv", 8},
      {"adv_type=9", -1},          {"adv_type=x", -1}, {"adv_type=3&adv_type=4", -1},
      {"sort=1&order=2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // A new message for each query keeps the kind decoded for one row from satisfying the next.
    pb::ListAdvertisingReq req;
    Error err = contract::DecodeQuery(c.query, &req);
    if (c.want_kind < 0) {
      ASSERT_TRUE(err);
      EXPECT_EQ(err.code(), 400);
      EXPECT_EQ(err.reason(), "CODEC");
      continue;
    }
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(req.adv_type(), c.want_kind);
  }

  pb::ListAdvertisingReq by_camel;
  ASSERT_FALSE(contract::DecodeQuery("libraryId=77", &by_camel));
  EXPECT_EQ(by_camel.library_id(), 77);
  // An empty value leaves the field at zero; a letter where a number belongs does not decode.
  pb::GetAdvertisingReq info;
  ASSERT_FALSE(contract::DecodeQuery("id=", &info));
  EXPECT_EQ(info.id(), 0);
  pb::GetAdvLibraryReq lib_info;
  EXPECT_EQ(contract::DecodeQuery("id=abc", &lib_info).reason(), "CODEC");
}

// Bodies are more lenient than queries about kinds: the number 9, which fails in a query above, is
// stored as it stands here.
TEST(AdvertisingContract, BodiesTakeUndeclaredKindsAndMixedIdentifiers) {
  pb::AddAdvertisingReq add;
  // One body mixes the camel-case and the declared spelling of its keys, and gives a 64-bit
  // identifier as quoted text. Both fields must arrive.
  ASSERT_FALSE(contract::DecodeBody("application/json", R"({"libraryId":"5","adv_type":9})", &add));
  EXPECT_EQ(add.library_id(), 5);
  EXPECT_EQ(add.adv_type(), 9);
  pb::AddAdvertisingReq by_name;
  ASSERT_FALSE(contract::DecodeBody("application/json", R"({"advType":"BannerAdv"})", &by_name));
  EXPECT_EQ(by_name.adv_type(), 4);

  pb::BatchDeletedReq ids;
  // Quoted and bare identifiers may stand in the same array; the second one, "1002", must come out
  // as the number 1002.
  ASSERT_FALSE(contract::DecodeBody("application/json", R"({"ids":[1001,"1002"]})", &ids));
  ASSERT_EQ(ids.ids_size(), 2);
  EXPECT_EQ(ids.ids(1), 1002);
  pb::BatchDeletedReq empty;
  // An empty body decodes to an untouched message without an error. The missing identifiers are
  // caught by Validate, so a handler that skipped validation would go on with an empty list.
  ASSERT_FALSE(contract::DecodeBody("application/json", "", &empty));
  EXPECT_EQ(contract::Validate(empty).message(),
            "invalid BatchDeletedReq.Ids: value must contain at least 1 item(s)");
}

// The comparison is on the exact text, so adding, renaming or moving a reply field breaks it.
TEST(AdvertisingContract, RepliesWriteEveryFieldInDeclarationOrder) {
  pb::GetAdvertisingRes res;
  auto* a = res.mutable_advertising();
  a->set_id(1234567890);
  a->set_library_id(42);
  a->set_order(3);
  a->set_adv_type(pb::CarouselAdv);
  a->add_show_position(1001);
  // 64-bit numbers are written as quoted text and 32-bit ones bare: id is "1234567890" but order
  // is 3. The kind appears as its number, names keep their underscores, and unset fields appear
  // with their zero values or an empty list.
  EXPECT_EQ(contract::PrintReply(res),
            R"({"advertising":{"id":"1234567890","library_id":"42","order":3,"adv_type":3,)"
            R"("name":"","jump_addr":"","show_position":["1001"],"show_position_name":[],)"
            R"("status":0,"show_time":0,"img_type":0,"img_url":"","word_style":"",)"
            R"("created_at":"0","updated_at":"0"}})");

  pb::GetAdvLibraryRes lib;
  // Touching the nested message is what makes it present; the identifier is its one field with a
  // value, and the rest must still be printed.
  lib.mutable_library()->set_id(7);
  EXPECT_EQ(contract::PrintReply(lib),
            R"({"library":{"id":"7","name":"","icon_type":0,"icon_url":"","intro":"","status":0,)"
            R"("order":0,"create_user":"","create_at":"0","start_adv":0,"pop_adv":0,)"
            R"("carousel_adv":0,"banner_adv":0,"bottom_adv":0,"before_play_adv":0,)"
            R"("suspend_play_adv":0,"column_adv":0}})");
  EXPECT_EQ(contract::PrintReply(pb::DeleteRes()), "{}");
}

}  // namespace
}  // namespace lr::advtest
