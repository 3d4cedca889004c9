// Replies that may hold a whole table, written to a file while the operation makes them: the
// text sent is the whole-message encoder's, byte for byte, and a failure on the way answers its
// error, never a part of the reply.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/base/reply_stream.h"
#include "internal/server/http/reply/error_writer.h"
#include "internal/server/http/routes/api_route.h"
#include "internal/xerror/xerror.h"
#include "lumenreel/v1/app/app.pb.h"
#include "tests/support/content_coding/content_coding.h"

namespace lr::http {
namespace {

namespace app_api = ::api::duvevi_vovi::v1::app;

// Entries whose texts need every kind of escape and whose numbers every kind of formatting.
app_api::VideoList Videos(int n) {
  app_api::VideoList out;
  const char* names[] = {"山", "say \"hi\"\\ \x01\n", "</script>\xf0\x9f\x8e\xac", ""};
  for (int i = 0; i < n; ++i) {
    app_api::Video* v = out.add_list();
    v->set_id(9007199254740993 + i);
    v->set_name(names[i % 4]);
    v->set_score(7.1f);
    v->set_score_imdb(i % 2 == 0 ? 0 : 1e-7f);
    v->set_play_url(std::string(3000, 'p'));
    v->set_origin(-i);
  }
  out.set_total(n * 10);
  return out;
}

app_api::PersonList Persons() {
  app_api::PersonList out;
  out.add_list()->set_name("李\t四");
  out.set_total(1);
  return out;
}

enum class Shape { kList, kSearch };

// The operation's handler: the whole message when no stream is offered, else its entries one
// by one (failing in place of entry fail_at when that is not negative).
contract::Handler Make(Shape shape, int entries, int fail_at) {
  return contract::AnsweringAtOnce(
      [=](const Ctx& ctx, const contract::Message&) -> Result<contract::MessagePtr> {
        const app_api::VideoList whole = Videos(entries);
        ReplyStream* out = ReplyStreamOf(ctx);
        if (shape == Shape::kList) {
          if (out == nullptr) return contract::MessagePtr(new app_api::VideoList(whole));
          auto res = std::make_unique<app_api::VideoList>();
          if (Error e = out->BeginList(*res, *res, app_api::VideoList::kListFieldNumber)) return e;
          for (int i = 0; i < entries; ++i) {
            if (i == fail_at) return xerror::InternalServerErr.Error();
            if (Error e = out->Add(whole.list(i))) return e;
          }
          res->set_total(whole.total());
          return contract::MessagePtr(std::move(res));
        }
        auto res = std::make_unique<app_api::SearchRes>();
        *res->mutable_actor_list() = Persons();
        if (out == nullptr) {
          *res->mutable_video_list() = whole;
          return contract::MessagePtr(std::move(res));
        }
        app_api::VideoList* list = res->mutable_video_list();
        if (Error e = out->BeginList(*res, *list, app_api::VideoList::kListFieldNumber)) return e;
        for (int i = 0; i < entries; ++i) {
          if (i == fail_at) return xerror::InternalServerErr.Error();
          if (Error e = out->Add(whole.list(i))) return e;
        }
        list->set_total(whole.total());
        return contract::MessagePtr(std::move(res));
      });
}

// The whole message the operation stands for.
std::unique_ptr<contract::Message> Whole(Shape shape, int entries) {
  if (shape == Shape::kList) return std::make_unique<app_api::VideoList>(Videos(entries));
  auto res = std::make_unique<app_api::SearchRes>();
  *res->mutable_video_list() = Videos(entries);
  *res->mutable_actor_list() = Persons();
  return res;
}

// The operation over Make's handler; unbounded: it marks every request as one that may hold a
// whole table.
ApiRoute RouteOf(Shape shape, int entries, int fail_at, bool unbounded) {
  contract::Operation op;
  op.verb = "GET";
  op.path = "/v1/app/test/whole";
  op.name = "/lr.test/Whole";
  op.request_prototype = &app_api::VideoListReq::default_instance();
  op.handler = Make(shape, entries, fail_at);
  op.unbounded = [unbounded](const contract::Message&) { return unbounded; };
  return ApiRoute(std::move(op), {});
}

HttpRequest RequestOf() {
  HttpRequest req;
  req.method = "GET";
  req.path = req.target = "/v1/app/test/whole";
  return req;
}

TEST(ReplySpool, SendsTheWholeMessageTextOrTheFailureAlone) {
  struct Case {
    const char* name;
    Shape shape;
    const char* accept;
    int entries;
    int fail_at;     // -1: none
    bool unbounded;  // the operation marks the request as one that may hold a whole table
    bool from_file;  // the reply is sent from the spooled file
  };
  const Case cases[] = {
      {"a list of several entries", Shape::kList, "", 7, -1, true, true},
      {"an empty list", Shape::kList, "application/json", 0, -1, true, true},
      {"a list inside the reply, a field after it", Shape::kSearch, "", 5, -1, true, true},
      {"a search without a match", Shape::kSearch, "", 0, -1, true, true},
      {"a failure after two entries", Shape::kList, "", 5, 2, true, false},
      {"a failure inside the reply", Shape::kSearch, "", 5, 4, true, false},
      {"another codec is built whole", Shape::kList, "application/yaml", 3, -1, true, false},
      {"a bounded request is built whole", Shape::kList, "", 3, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApiRoute route = RouteOf(c.shape, c.entries, c.fail_at, c.unbounded);
    HttpRequest req = RequestOf();
    if (*c.accept != '\0') req.headers.emplace("accept", c.accept);
    HttpReply reply = route.Serve(Ctx(), req);

    EXPECT_EQ(reply.file != nullptr, c.from_file);
    const std::string body = reply.file ? reply.file->ReadAll() : reply.body;
    if (c.fail_at >= 0) {
      HttpReply failure = ErrorReply(c.accept, xerror::InternalServerErr.Error());
      EXPECT_EQ(reply.status, failure.status);
      EXPECT_EQ(body, failure.body);
      continue;
    }
    contract::Encoded want = contract::EncodeReply(c.accept, *Whole(c.shape, c.entries));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Type"), want.content_type);
    EXPECT_EQ(reply.BodySize(), want.body.size());
    EXPECT_EQ(body, want.body);
  }
}

// A request that accepts gzip gets the file coded piece by piece as the text leaves memory
// (a long list crosses several pieces); a reply that stays short goes plain.
TEST(ReplySpool, CodesTheFileAsItIsWrittenWhenGzipIsAccepted) {
  struct Case {
    const char* name;
    Shape shape;
    int entries;
    bool coded;
  };
  const Case cases[] = {
      {"a list of many pieces", Shape::kList, 300, true},
      {"a list inside the reply", Shape::kSearch, 120, true},
      {"a reply too short to code", Shape::kList, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApiRoute route = RouteOf(c.shape, c.entries, -1, true);
    HttpRequest req = RequestOf();
    req.headers.emplace("accept-encoding", "gzip, br");
    HttpReply reply = route.Serve(Ctx(), req);

    ASSERT_NE(reply.file, nullptr);
    const std::string sent = reply.file->ReadAll();
    const std::string want = contract::EncodeReply("", *Whole(c.shape, c.entries)).body;
    EXPECT_EQ(reply.BodySize(), sent.size());
    EXPECT_EQ(reply.Header("Vary"), "Accept-Encoding");
    EXPECT_EQ(reply.Header("Content-Encoding"), c.coded ? "gzip" : "");
    EXPECT_EQ(c.coded ? lr::testing::Gunzip(sent) : sent, want);
    if (c.coded) {
      EXPECT_LT(sent.size(), want.size() / 4);
    }
  }
}

}  // namespace
}  // namespace lr::http
