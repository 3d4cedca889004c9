// Harvest throughput: films of a seed site on loopback (two play lines each, pages of 100) into
// an SQLite catalogue through the real harvest and repositories, with a Douban gateway that
// answers at once with no match. The first run adds every film, the second updates them all.
//
//   lr_bench_harvest [films]      (20000 unless given)
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <restinio/all.hpp>

#include "common/log/log.h"
#include "conf/conf.pb.h"
#include "internal/biz/collect_harvest.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "internal/data/sql_collect_repo.h"
#include "internal/data/sql_extra_repo.h"
#include "internal/data/sql_person_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/data/sql_video_repo.h"
#include "internal/global/platform_state.h"

namespace {

using lr::Ctx;

constexpr int64_t kSite = 1;
constexpr int64_t kCateg = 100;
constexpr int64_t kSubcateg = 101;

// Binds to port 0, which makes the kernel choose an unused port, and reads the choice back with
// getsockname. The socket is closed again before the return so that the server started next can
// bind the same port itself.
unsigned short FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("no free port");
  }
  const unsigned short port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// The fallback stands in only for an absent key. A key that is present but not numeric goes
// through atoll and gives 0.
int64_t QueryInt(const restinio::request_handle_t& req, const char* key, int64_t fallback) {
  const auto qp = restinio::parse_query(req->header().query());
  if (!qp.has(key)) return fallback;
  return std::atoll(std::string(qp[key]).c_str());
}

// The film's index makes its id, name and paths unique: film 7 has id "f7" and the paths
// /v/7/index.m3u8 and /w/7/index.m3u8. The ids are the same on both runs, and the two category
// names must match those in category_bind in main, which ties them to site categories.
std::string FilmJson(int i) {
  const std::string n = std::to_string(i);
  return R"({"file_type":"m3u8","film_category":"电影","film_sub_category":"动作","file_id":"f)" +
         n + R"(","film_name":"影片)" + n +
         R"(","file_size_byte":"1024","film_create_time":"1700000000","film_update_time":"1700000000",)"
         R"("play_line_list":[{"play_line_id":"1","play_line_name":"线路一","play_line_type":"m3u8",)"
         R"("play_host":"h1","play_path":"/v/)" +
         n +
         R"(/index.m3u8"},{"play_line_id":"2","play_line_name":"线路二","play_line_type":"m3u8",)"
         R"("play_host":"h2","play_path":"/w/)" +
         n + R"(/index.m3u8"}]})";
}

template <class R>
class AnyTable final : public lr::query::Descriptor<R, AnyTable<R>> {
 public:
  using lr::query::Descriptor<R, AnyTable<R>>::Descriptor;
};

// Takes the row by value because Create gets a pointer to it. Whatever Create writes there stays
// in the copy, so main can go on using its own struct for the next row.
template <class R>
void Insert(lr::data::Data& data, R row) {
  AnyTable<R> table{lr::query::Handle(*data.MainDB())};
  if (lr::Error e = table.WithContext(Ctx()).Create(&row)) throw std::runtime_error(e.message());
}

// Returns -1 when the query fails or gives no row, a number that cannot match the expected film
// count, so a failed query also fails the final check.
int64_t Count(lr::data::Data& data, const std::string& sql) {
  auto rs = data.MainDB()->Query(Ctx(), sql, {});
  if (!rs.ok() || rs->rows.empty()) return -1;
  return std::get<int64_t>(rs->rows[0][0]);
}

}  // namespace

int main(int argc, char** argv) {
  const int films = argc > 1 ? std::atoi(argv[1]) : 20000;
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/lr-bench-harvest.XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  const fs::path dir(tmpl);
  // Relative paths used from here on resolve inside the temporary folder, so files written that
  // way are removed with it at the end.
  fs::current_path(dir);
  try {
    lr::log::Config log;
    log.log_path = (dir / "logs/log").string();
    log.console = [](std::string_view) {};
    if (lr::Error e = lr::log::InitLoggerWith(std::move(log)))
      throw std::runtime_error(e.message());

    // The films are rendered before any timing, so the seed site only joins ready strings while
    // the harvest runs. The list is not changed after this loop, which lets the two server threads
    // read it without a lock.
    std::vector<std::string> film_json;
    film_json.reserve(static_cast<size_t>(films));
    for (int i = 0; i < films; ++i) film_json.push_back(FilmJson(i));
    const unsigned short seed_port = FreePort();
    auto seed = restinio::run_async(
        restinio::own_io_context(),
        restinio::server_settings_t<>{}
            .address("127.0.0.1")
            .port(seed_port)
            .request_handler([&](const restinio::request_handle_t& req) {
              const int64_t offset = QueryInt(req, "offset", 0);
              const int64_t limit = QueryInt(req, "limit", 10);
              std::string body = "{\"total\":" + std::to_string(films) + ",\"file_list\":[";
              // The page is cut at the end of the list: with 20000 films, offset 19950 and limit
              // 100 give 50 films, and offset 20000 gives an empty file_list. The total stays
              // 20000 in both replies.
              for (int64_t i = offset; i < offset + limit && i < films; ++i) {
                if (i > offset) body += ',';
                body += film_json[static_cast<size_t>(i)];
              }
              body += "]}";
              return req->create_response().set_body(std::move(body)).done();
            }),
        2);
    const unsigned short douban_port = FreePort();
    auto douban = restinio::run_async(
        restinio::own_io_context(),
        restinio::server_settings_t<>{}
            .address("127.0.0.1")
            .port(douban_port)
            .request_handler([](const restinio::request_handle_t& req) {
              return req->create_response().set_body(R"({"count":0,"movies":[]})").done();
            }),
        2);
    const std::string douban_addr = "http://127.0.0.1:" + std::to_string(douban_port);
    auto platform = std::make_shared<lr::global::PlatformState>();
    platform->SetDoubanUrls({douban_addr + "/movie", "", douban_addr});

    lumenreel::conf::Data section;
    section.mutable_database()->set_dbtype("sqlite");
    section.mutable_database()->set_dbname((dir / "main.db").string());
    // The pool as shipped (configs/config.yaml): connections stay open with their statements.
    section.mutable_database()->set_maxidleconns(16);
    section.mutable_database()->set_maxopenconns(16);
    // The second database gets its own file in the same folder, so it is removed along with the
    // first.
    section.mutable_back_db()->set_dbname((dir / "back.db").string());
    auto bundle = lr::data::NewData(&section, {});
    if (!bundle.ok()) throw std::runtime_error(bundle.error().message());
    auto data = bundle->data;

    lr::model::Categ categ;
    categ.id = kCateg;
    categ.module = 1;
    categ.name = "电影";
    categ.status = 1;
    categ.site_id = kSite;
    Insert(*data, categ);
    // The same struct is reused for the child row. Only the id, parent and name change, so module,
    // status and site carry over from the parent category.
    categ.id = kSubcateg;
    categ.parent_id = kCateg;
    categ.name = "动作";
    Insert(*data, categ);

    lr::biz::HarvestDeps deps;
    deps.collect_repo = lr::data::NewCollectRepo(data);
    deps.video_repo = lr::data::NewVideoRepo(data);
    deps.extra_repo = lr::data::NewExtraRepo(data);
    deps.person_repo = lr::data::NewPersonRepo(data);
    deps.system_repo = lr::data::NewSystemRepo(data);
    deps.data = data;
    deps.platform = platform;
    const lr::biz::Harvester harvester(deps);

    lr::model::Collect source;
    source.id = 1234567890;
    source.name = "bench";
    source.resource_type = 1;
    source.content_type = 1;
    source.video_resource_type = "[3]";
    source.collect_addr = "http://127.0.0.1:" + std::to_string(seed_port);
    source.data_handing = 1;
    source.site_id = kSite;
    source.site_name = "site";
    source.status = 1;
    // Binds the category names that FilmJson writes to the two rows inserted above, 100 and its
    // child 101. The ids here are literals and have to follow kCateg and kSubcateg if those
    // change.
    source.category_bind =
        R"([{"origin_category":"电影","site_category_id":100,"origin_sub_category":"动作","site_sub_category_id":101}])";
    if (lr::Error e = deps.collect_repo->AddCollect(Ctx(), source)) {
      throw std::runtime_error(e.message());
    }
    lr::biz::HarvestCmd req;
    // The request names the source by id, so it has to be the id of the row just added.
    req.collect_id = source.id;
    req.distribute_type = 1;
    req.coin_set = {5};

    // The order of the two runs matters: the second finds the films that the first one wrote. The
    // clock covers both steps, fetching the pages over loopback and then writing the gathered
    // films, so films/s is the rate of the whole harvest.
    for (const char* run : {"adds", "updates"}) {
      const auto start = std::chrono::steady_clock::now();
      const lr::biz::SeedUrl url =
          lr::biz::SeedUrl::Make(source.collect_addr, lr::biz::kSeedCollectingPath, {3}, "")
              .AddRaw("order", "update_time")
              .AddRaw("sort", "desc");
      const auto gathered = harvester.GatherFilmPages(Ctx(), url);
      harvester.HandingVideo(Ctx(), gathered, source, req);
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("harvest %-7s %6zu films in %6.2f s: %8.0f films/s\n", run, gathered.size(), secs,
                  static_cast<double>(gathered.size()) / secs);
      // Shows the first figure before the second run starts, even when the output goes to a pipe
      // and is buffered.
      std::fflush(stdout);
    }
    // An update must not add a video, so this count stays at the number of films after both runs.
    // The detail rows with status 1 are expected to grow by one per film and run: 20000 films give
    // 20000 videos and 40000 details.
    const int64_t videos = Count(*data, "SELECT COUNT(*) FROM t_video WHERE f_deleted_at = 0");
    const int64_t written = Count(*data, "SELECT COUNT(*) FROM t_collect_detail WHERE status = 1");
    std::printf("harvest check: %lld videos, %lld films written (want %d and %d)\n",
                static_cast<long long>(videos), static_cast<long long>(written), films, 2 * films);
    // Both servers are told to stop before either is waited for, so they wind down together. The
    // data bundle is cleaned up only after that, and the folder with its database files goes last.
    seed->stop();
    douban->stop();
    seed->wait();
    douban->wait();
    bundle->cleanup();
    fs::current_path("/");
    fs::remove_all(dir);
    return videos == films && written == 2 * films ? 0 : 1;
  } catch (const std::exception& e) {
    // The locals of the try block, among them both servers, are already destroyed when this
    // handler runs. The working directory moves out of the temporary folder before the folder is
    // deleted.
    std::cerr << "lr_bench_harvest: " << e.what() << "\n";
    fs::current_path("/");
    fs::remove_all(dir);
    return 1;
  }
}
