// The front-end repository on every engine, over tables that the tests fill through the row
// types, and a second repository whose handle counts the statements it runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "internal/biz/app/list_out.h"
#include "internal/data/app/sql_app_repo.h"
#include "internal/data/query/query.h"
#include "tests/unit/support/engine_fixture.h"

namespace lr::testing {

// A reply list as a reply built whole holds it.
template <class Row>
struct HeldList final : biz::app::ListOut<Row> {
  using List = typename biz::app::ListOut<Row>::List;
  Error Put(Result<List> read) override {
    if (!read.ok()) return read.TakeError();
    list = std::move(*read);
    return Error();
  }
  Error Read(const typename biz::app::ListOut<Row>::WholeRead& whole,
             const typename biz::app::ListOut<Row>::EachRead&) override {
    return Put(whole());
  }
  List list;
};

class AppRepoTest : public EngineFixture {
 protected:
  void SetUp() override;

  // Inserts the rows as they are (given ids and times kept; zero times become now).
  template <class R>
  void Put(std::vector<R> rows) {
    auto q = query::Use(*data_->MainDB());
    query::QueryCtx all = q.WithContext(Ctx());
    Error e = std::get<query::TableDo<R>&>(Tables(all)).Create(std::span<R>(rows));
    ASSERT_FALSE(e) << e.message();
  }

  // Statements run through counted_ since the last call.
  int64_t TakeStatements() { return static_cast<int64_t>(TakeStatementTexts().size()); }
  // Their texts (with placeholders), in the order run.
  std::vector<std::string> TakeStatementTexts() {
    std::lock_guard<std::mutex> lock(statements_->mu);
    return std::exchange(statements_->lines, {});
  }

  // The failure's status, reason and message in one text, for comparisons.
  static std::string Described(const Error& e) {
    return std::to_string(e.HttpStatus()) + " " + e.reason() + " " + e.message();
  }

  std::shared_ptr<repo::AppRepo> repo_;
  std::shared_ptr<repo::AppRepo> counted_;  // the same database through a counting handle

 private:
  static auto Tables(query::QueryCtx& c) {
    return std::tie(c.Advertising, c.Album, c.AlbumCollection, c.Article, c.ArticleChapter, c.Categ,
                    c.Extra, c.Person, c.PersonCateg, c.Picture, c.PictureChapter, c.PopDay, c.Role,
                    c.TagRelation, c.Template, c.TypeRelation, c.Types, c.Video, c.VideoArea,
                    c.VideoOption, c.VideoPerson);
  }

  struct Log {
    std::mutex mu;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Log> statements_ = std::make_shared<Log>();
  std::shared_ptr<data::Data> counted_data_;
};

// The ids of rows, in their order.
template <class R>
std::vector<int64_t> Ids(const std::vector<R>& rows) {
  std::vector<int64_t> ids;
  for (const R& r : rows) ids.push_back(r.id);
  return ids;
}

}  // namespace lr::testing
