// The replies that may hold a whole table (the search, lists with a zero limit) written out as
// they are read, on every engine over the generated 1,000-video catalogue: the text is the one
// the whole message gives, byte for byte, and a failed write answers its failure alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bench/seed/catalogue_seed.h"
#include "common/base/reply_stream.h"
#include "internal/biz/app/app_usecase.h"
#include "internal/data/app/sql_app_repo.h"
#include "internal/data/query/query.h"
#include "internal/server/contract/operation.h"
#include "internal/server/http/reply/reply_spool.h"
#include "internal/server/transport/http_types.h"
#include "internal/service/app/app_service.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::testing {
namespace {

namespace app_api = service::app_api;

// A video and a person of their own whose texts need escapes, found by the keyword "引号".
constexpr char kEscapedName[] = "引号\"q\\ \x01 \xf0\x9f\x8e\xac</b>";

// Every case is a Run, one service call that takes nothing but its Ctx. The same request can
// therefore be made with and without a reply stream in the transport, and whatever differs between
// the two texts comes from the streaming alone.
class StreamedReplyTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A skip or fatal failure inside the base set-up returns only from that function, so it is
    // checked here before data_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    Error e = bench::SeedCatalogue(*data_, size_);
    ASSERT_FALSE(e) << e.message();
    model::Video odd;
    // This row joins the seeded ones, so the whole-table cases print it too. Its texts spread the
    // difficult characters over several fields: quote, backslash, control byte and four-byte
    // character in the name, tab, line break and U+2028 in the others, and &, = and angle brackets
    // in the play address.
    odd.id = 900001;
    odd.name = kEscapedName;
    odd.actors = "甲\t乙";
    odd.introduction = "line\nbreak \u2028 end";
    odd.play_url = "第1集$https://x.test/a?b=1&c=<2>";
    odd.status = 1;
    odd.site_id = 1;
    odd.score = 71;  // tenths
    // Above every seeded popularity: the seed keeps its sort keys apart, and so do the rows here.
    odd.popularity = 2000000;
    auto q = query::Use(*data_->MainDB());
    e = q.WithContext(Ctx()).Video.Create(&odd);
    ASSERT_FALSE(e) << e.message();
    // A person's three names must all hold the keyword.
    model::Person named;
    named.id = 900001;
    named.name = named.name_eng = named.name_alias = kEscapedName;
    named.status = 1;
    named.popularity = 200000;
    named.site_id = 1;
    e = q.WithContext(Ctx()).Person.Create(&named);
    ASSERT_FALSE(e) << e.message();
    usecase_ = std::make_unique<service::AppService>(
        std::make_shared<biz::AppUseCase>(data::NewAppRepo(data_)));
  }

  using Run = std::function<Result<contract::MessagePtr>(const Ctx&)>;

  // The reply's text built whole, and the one written through a spool as the operation reads.
  std::pair<std::string, std::string> BothWays(const Run& run) {
    // A plain Ctx carries no reply stream, so this run returns the complete message.
    auto whole = run(Ctx());
    EXPECT_TRUE(whole.ok()) << whole.error().message();
    // A function that returns a value cannot use ASSERT, so a failure is recorded and an empty
    // pair returned. The caller stops on the empty text.
    if (!whole.ok()) return {};
    auto spool = http::ReplySpool::Create();
    EXPECT_TRUE(spool.ok());
    if (!spool.ok()) return {};
    auto transport = std::make_shared<Transport>();
    // This is the only difference from the first run: the operation finds the spool through the
    // transport of its context.
    transport->reply_stream = *spool;
    auto streamed = run(Ctx().WithTransport(transport));
    EXPECT_TRUE(streamed.ok()) << streamed.error().message();
    if (!streamed.ok()) return {};
    // Proves that the operation itself started writing to the spool, which equal texts alone would
    // not show. It must hold for replies without a single match as well.
    EXPECT_TRUE((*spool)->begun());
    // Finish gets the message of the streamed run, not the whole one, and comes before the size is
    // read. Release then gives the file away, so the size is taken first.
    Error e = (*spool)->Finish(**streamed);
    EXPECT_FALSE(e) << e.message();
    const uint64_t size = (*spool)->size();
    http::FileBody file((*spool)->Release(), 0, size);
    return {contract::PrintReply(**whole), file.ReadAll()};
  }

  // The keyword is captured by value because the Run outlives this call. The limit of 20 is there
  // to show that it has no effect: the empty keyword must still bring at least 900 videos.
  Run Search(std::string keyword) {
    return [this, keyword](const Ctx& ctx) -> Result<contract::MessagePtr> {
      app_api::SearchReq req;
      req.set_site_id(1);
      req.set_limit(20);  // carried, not applied
      req.set_keyword(keyword);
      auto res = usecase_->SearchApp(ctx, req);
      if (!res.ok()) return res.TakeError();
      return contract::MessagePtr(new app_api::SearchRes(std::move(*res)));
    };
  }

  // No limit is set here, so the request keeps the zero that asks for every row. The shape runs
  // after the site is set and may add filters, a sort or an offset.
  Run List(std::function<void(app_api::VideoListReq*)> shape) {
    return [this, shape](const Ctx& ctx) -> Result<contract::MessagePtr> {
      app_api::VideoListReq req;
      req.set_site_id(1);
      shape(&req);
      auto res = usecase_->VideoListApp(ctx, req);
      if (!res.ok()) return res.TakeError();
      return contract::MessagePtr(new app_api::VideoList(std::move(*res)));
    };
  }

  // The atlas or article list with a zero limit.
  template <class Req, class Res>
  Run Content(Result<Res> (service::AppService::*op)(const Ctx&, const Req&) const,
              std::function<void(Req*)> shape) {
    // One builder serves the person, atlas and article lists, since the operation comes in as a
    // pointer to a member function. The raw pointer is needed because unique_ptr has no ->*
    // operator.
    return [this, op, shape](const Ctx& ctx) -> Result<contract::MessagePtr> {
      Req req;
      req.set_site_id(1);
      shape(&req);
      auto res = (usecase_.get()->*op)(ctx, req);
      if (!res.ok()) return res.TakeError();
      return contract::MessagePtr(new Res(std::move(*res)));
    };
  }

  // The argument groups sets four limits at once: how many categories and albums are shown and how
  // many videos each of them holds. A zero in any argument lifts that limit.
  Run Recommend(int latest, int hot, int groups) {
    return [this, latest, hot, groups](const Ctx& ctx) -> Result<contract::MessagePtr> {
      app_api::VideoRecommendReq req;
      req.set_site_id(1);
      req.set_latest_limit(latest);
      req.set_hot_limit(hot);
      req.set_category_limit(groups);
      req.set_album_limit(groups);
      req.set_category_video_limit(groups);
      req.set_album_video_limit(groups);
      auto res = usecase_->VideoRecommendApp(ctx, req);
      if (!res.ok()) return res.TakeError();
      return contract::MessagePtr(new app_api::VideoRecommendRes(std::move(*res)));
    };
  }

  // Must stay above ids_, which is computed from it: members are initialised in the order of their
  // declaration.
  bench::SeedSize size_ = bench::SeedSize::Of(1000);
  bench::SeedIds ids_ = bench::IdsOf(size_);
  std::unique_ptr<service::AppService> usecase_;
};

TEST_P(StreamedReplyTest, SpooledTextIsTheWholeMessageText) {
  struct Case {
    const char* name;
    Run run;
    // A lower bound, not an exact count.
    int min_videos;  // in the reply: the case covers what it says
    int min_persons;
  };
  const int64_t categ = ids_.first_categ;
  const int64_t person = ids_.first_person;
  const Case cases[] = {
      {"search, a common keyword", Search("山"), 100, 0},
      {"search, the rare keyword", Search("孤鹜"), 1, 0},
      {"search, escapes in the texts", Search("引号"), 1, 1},
      {"search, no match", Search("无此片名"), 0, 0},
      {"search, the empty keyword", Search(""), 900, 100},
      {"search, a wildcard keyword", Search("%"), 900, 100},
      {"list, every video", List([](auto*) {}), 900, 0},
      {"list, popularity ascending from an offset", List([](auto* r) {
         // Ascending order puts the escaped video last, as its popularity is above every seeded
         // one. An offset of 980 that must leave 5 rows needs at least 985 matches.
         r->set_sort("popularity");
         r->set_order("asc");
         r->set_offset(980);
       }),
       5, 0},
      {"list, a category", List([=](auto* r) { r->set_category_id(categ); }), 1, 0},
      {"list, a person's videos", List([=](auto* r) { r->set_person_id(person); }), 1, 0},
      {"list, a keyword past the end", List([](auto* r) {
         r->set_keyword("山");
         // Far beyond the roughly thousand rows, so the streamed form of an empty page is compared
         // too.
         r->set_offset(100000);
       }),
       0, 0},
      {"recommendation, every latest video", Recommend(0, 12, 6), 900, 0},
      {"recommendation, every hot video", Recommend(12, 0, 6), 900, 0},
      {"recommendation, every limit zero", Recommend(0, 0, 0), 1800, 0},
      {"persons, every one",
       Content<app_api::ActorListReq, app_api::PersonList>(&service::AppService::ActorListApp,
                                                           [](auto*) {}),
       0, 0},
      {"atlases, every one",
       Content<app_api::PictureListReq, app_api::PictureList>(&service::AppService::PictureListApp,
                                                              [](auto*) {}),
       0, 0},
      {"articles by popularity from an offset",
       Content<app_api::ArticleListReq, app_api::ArticleList>(&service::AppService::ArticleListApp,
                                                              [](auto* r) {
                                                                r->set_sort("popularity");
                                                                r->set_offset(7);
                                                              }),
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [whole, spooled] = BothWays(c.run);
    // Two empty texts would compare equal, so a run that failed in BothWays has to end the test
    // here.
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(spooled.size(), whole.size());
    // Compared as a plain condition so that a failure does not print two replies of a whole table.
    // The mismatch search is given both ends, so a shorter text is not read past its end, and only
    // the offset is reported.
    EXPECT_TRUE(spooled == whole)
        << "first difference at byte "
        << std::mismatch(whole.begin(), whole.end(), spooled.begin(), spooled.end()).first -
               whole.begin();
    // BothWays hands back texts only, so the request is made once more, without a stream, to count
    // the entries in its message.
    auto reply = c.run(Ctx());
    ASSERT_TRUE(reply.ok());
    const contract::Message& m = **reply;
    int videos = 0, persons = 0;
    if (auto* s = dynamic_cast<const app_api::SearchRes*>(&m)) {
      videos = s->video_list().list_size();
      persons = s->actor_list().list_size();
    } else if (auto* l = dynamic_cast<const app_api::VideoList*>(&m)) {
      videos = l->list_size();
    } else if (auto* r = dynamic_cast<const app_api::VideoRecommendRes*>(&m)) {
      // Both lists are added up: with every limit zero each can hold some 900 videos, hence the
      // minimum of 1800 for that case.
      videos = r->latest_list().list_size() + r->hot_list().list_size();
      EXPECT_GT(r->category_list_size() + r->album_list_size(), 0);
    } else {
      // The remaining reply types are told apart by no cast; each must have a repeated field named
      // "list", read through reflection. Here videos and persons stay 0, so such cases have to
      // state minimums of 0.
      const auto* f = m.GetDescriptor()->FindFieldByName("list");
      EXPECT_GE(m.GetReflection()->FieldSize(m, f), 100);  // atlases or articles
    }
    EXPECT_GE(videos, c.min_videos);
    EXPECT_GE(persons, c.min_persons);
  }
}

// A stream that refuses its third entry, as a full disk would.
class RefusingStream final : public ReplyStream {
 public:
  // Opening a list succeeds, so the failure can only come from an entry.
  Error BeginList(const google::protobuf::Message&, const google::protobuf::Message&,
                  int) override {
    return Error();
  }
  Error Add(const google::protobuf::Message&) override {
    // Only the third call fails; a fourth would succeed again. A reader that ignored the failure
    // would therefore go on and leave a count above 3.
    return ++added_ == 3 ? Error::Plain("write reply file: No space left on device") : Error();
  }
  int added() const { return added_; }

 private:
  int added_ = 0;
};

TEST_P(StreamedReplyTest, AFailedWriteEndsTheReadWithItsFailure) {
  // Both requests match far more than three videos, at least 100 and 900 in the test above, so the
  // failing entry is reached.
  for (auto& [name, run] : std::vector<std::pair<const char*, Run>>{{"search", Search("山")},
                                                                    {"list", List([](auto*) {})}}) {
    SCOPED_TRACE(name);
    // A new stream for each request, since its count has to start from zero.
    auto stream = std::make_shared<RefusingStream>();
    auto transport = std::make_shared<Transport>();
    transport->reply_stream = stream;
    auto res = run(Ctx().WithTransport(transport));
    ASSERT_FALSE(res.ok());
    // The stream's own text must arrive unchanged, not wrapped or replaced on its way through the
    // service.
    EXPECT_EQ(res.error().message(), "write reply file: No space left on device");
    EXPECT_EQ(stream->added(), 3);  // nothing handed over after the failure
  }
}

LR_ENGINE_SUITE(StreamedReplyTest);

}  // namespace
}  // namespace lr::testing
