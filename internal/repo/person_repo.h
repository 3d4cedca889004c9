// The person repository: the actors and directors of the catalogue and the links between a
// video and them. Every operation works on the transaction the context carries, else on the
// main handle; the four writes that touch several rows run in a transaction of their own (a
// savepoint inside the caller's), all or nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/base/result.h"
#include "internal/model/extra.h"
#include "internal/model/person.h"
#include "internal/model/person_categ.h"

namespace lr::repo {

// An actor or director as a video names it: person_id 0 when the name is tied to no catalogue
// person.
struct SimplePerson {
  int64_t person_id = 0;
  std::string person_name{};
};

// The admin list. Numbers filter when above 0, name matches the whole name, person_keyword is
// LIKE "%text%" with the text bound unchanged. sort "popularity" (descending only for order
// "desc"), else newest first. A limit below 1 reads 500 rows.
struct ListPersonCmd {
  int32_t person_status = 0;
  int64_t area_id = 0;
  int64_t person_id = 0;
  std::string name{};
  std::string person_keyword{};
  int64_t site_id = 0;
  int32_t offset = 0;
  int32_t limit = 0;
  std::string sort{};
  std::string order{};
  int64_t categ_id = 0;
  int32_t gender = 0;
};

// The exact-match lookup: numbers filter when not 0 (ids when above 0), texts when not empty.
struct GetPersonCmd {
  int64_t person_id = 0;
  int64_t site_id = 0;
  std::string name{};
  int32_t gender = 0;
  std::string birthday{};
  int64_t categ_id = 0;
};

// The one person of a site an outside entry denotes; gender 0 matches persons stored with 0.
struct MatchPersonCmd {
  std::string person_name{};
  int32_t gender = 0;
  std::string birthday{};
  int64_t site_id = 0;
};

// The complete list of one link type (1 actor, 2 director) of a video, in order.
struct EditVideoPersonCmd {
  std::vector<SimplePerson> persons{};
  int64_t video_id = 0;
  int32_t type = 0;
  // The resource was made in this transaction: it has no links to replace. The delete is left
  // out, since on MySQL deleting none still locks the gap where its links go, and two adds that
  // hold that gap deadlock on their inserts.
  bool fresh = false;
};

struct GetVideoPersonCmd {
  int64_t video_id = 0;
  int32_t type = 0;
};

// A person with its popularity record (made up, module 4 and compensation flag 2, when the
// person has none stored).
struct PersonDetail {
  model::Person person;
  model::Extra extra;
};

struct PersonList {
  std::vector<model::Person> persons{};
  int64_t total = 0;
};

// The category list: the site only when above 0, the name containing keyword ("%" and "_"
// act as wildcards) only when not empty.
struct GetPersonCategCmd {
  std::string keyword{};
  int64_t site_id = 0;
};

// Database failures come back unchanged after a warning line ("err" and the failure) unless an
// operation says otherwise. Business failures are 404 "RESOURCE_NOT_FOUND" with their message.
class PersonRepo {
 public:
  virtual ~PersonRepo() = default;

  // Checks the category and the area when their ids are above 0, copying their names into the
  // row ("分类不存在", "地区不存在" when missing), stamps both times and inserts the row with
  // the caller's id. The row receives the names and times.
  virtual Error AddPerson(const Ctx& ctx, model::Person* person) const = 0;
  // Inserts the rows exactly as given, 100 to a statement; more than 100 go in all or none.
  virtual Error BatchAddPerson(const Ctx& ctx, const std::vector<model::Person>& persons) const = 0;
  // Turns the persons' video links into name-only links (person id 0), soft-deletes the persons
  // and the popularity records, keyword rows and tag links of the person module for every id of
  // the list. Roles that name them stay; an id that names no person is no failure.
  virtual Error DeletePerson(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Replaces the video's links of the type with one link per entry, in order, repeats kept.
  // "影片不存在" when no live video has the id. The failure of the final insert is not logged.
  virtual Error EditVideoPerson(const Ctx& ctx, const EditVideoPersonCmd& cmd) const = 0;
  // The first live match in id order; the query layer's record-not-found when none (logged).
  virtual Result<model::Person> GetPersonByCmd(const Ctx& ctx, const GetPersonCmd& cmd) const = 0;
  // "影人不存在" (404) when no live person has the id; other read failures of the person are
  // logged and answered with the database-operation error.
  virtual Result<PersonDetail> GetPersonDetail(const Ctx& ctx, int64_t id) const = 0;
  // One page and the total (counted unless the page is neither empty nor full).
  virtual Result<PersonList> GetPersonList(const Ctx& ctx, const ListPersonCmd& cmd) const = 0;
  // The number of distinct videos with a live link to the person.
  virtual Result<int64_t> GetPersonVideoCount(const Ctx& ctx, int64_t id) const = 0;
  // The video's live links of the type, in the order they were written.
  virtual Result<std::vector<SimplePerson>> GetVideoPerson(const Ctx& ctx,
                                                           const GetVideoPersonCmd& cmd) const = 0;
  // Exactly one live match: that person; none or several: an empty person (id 0), no failure.
  virtual Result<model::Person> MatchPerson(const Ctx& ctx, const MatchPersonCmd& cmd) const = 0;
  // The checks and copies of AddPerson, then exactly the writable columns (never site or
  // creation time) of the live person with the row's id, and the name into every live role of
  // that person; video links keep the name they were written with. No such person writes no
  // person and is no failure.
  virtual Error UpdatePerson(const Ctx& ctx, model::Person* person) const = 0;

  // ---- person categories: each site's ordered list (positions from 1, gaps left by deletes)
  // In one transaction: the row takes its site's highest position + 1 and is inserted under the
  // caller's id (a clash with a stored id draws another). A name a live category of the site
  // holds is a unique violation.
  virtual Error AddPersonCateg(const Ctx& ctx, model::PersonCateg* categ) const = 0;
  // In one transaction. order 0 or less: name and status, and the name into every live person
  // of the category (their update time kept); an unknown id changes nothing. order above 0: a
  // move, positions only; an unknown id is the query layer's record-not-found (not logged).
  virtual Error UpdatePersonCateg(const Ctx& ctx, const model::PersonCateg& categ) const = 0;
  // In one transaction: 400 OPERATION_NOT_SUPPORTED "分类下存在影人，无法删除" when a live person
  // of any site names one of the ids, deleting nothing; else the live categories of the list.
  virtual Error DeletePersonCateg(const Ctx& ctx, const std::vector<int64_t>& ids) const = 0;
  // Every live match, unpaged, in the order the database yields them.
  virtual Result<std::vector<model::PersonCateg>> GetPersonCategList(
      const Ctx& ctx, const GetPersonCategCmd& cmd) const = 0;
  // The live persons of the site whose category is the id.
  virtual Result<int64_t> GetPersonCategCount(const Ctx& ctx, int64_t categ_id,
                                              int64_t site_id) const = 0;
};

}  // namespace lr::repo
