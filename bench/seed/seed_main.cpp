// Writes the load-run catalogue into a folder's main.db (and an empty back.db), migrated by the
// server's own start-up path.
//
//   lr_bench_catalogue FOLDER [videos] [postgres|mysql]   (default 100000, SQLite)
//
// With an engine named, the catalogue goes into that server's database instead, reached by
// LR_TEST_PG_* or LR_TEST_MYSQL_* (HOST, PORT, USER, PASSWORD, DB) as scripts/dbservers.sh
// exports them; FOLDER then holds only back.db.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seed/catalogue_seed.h"
#include "conf/conf.pb.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [videos] [postgres|mysql]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int64_t videos = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 100000;
  if (videos < 1) {
    std::fprintf(stderr, "videos must be at least 1\n");
    return 2;
  }
  const std::string engine = argc > 3 ? argv[3] : "sqlite";
  lumenreel::conf::Data section;
  auto* main_db = section.mutable_database();
  main_db->set_dbtype(engine);
  if (engine == "sqlite") {
    main_db->set_dbname(dir + "/main.db");
  } else if (engine == "postgres" || engine == "mysql") {
    const std::string prefix = engine == "postgres" ? "LR_TEST_PG_" : "LR_TEST_MYSQL_";
    auto env = [&](const char* name) {
      const char* v = std::getenv((prefix + name).c_str());
      return std::string(v ? v : "");
    };
    main_db->set_host(env("HOST"));
    main_db->set_port(static_cast<int32_t>(std::strtol(env("PORT").c_str(), nullptr, 10)));
    main_db->set_user(env("USER"));
    main_db->set_password(env("PASSWORD"));
    main_db->set_dbname(env("DB"));
    if (engine == "postgres") main_db->set_sslmode("disable");
  } else {
    std::fprintf(stderr, "engine must be postgres or mysql\n");
    return 2;
  }
  section.mutable_back_db()->set_dbname(dir + "/back.db");
  lr::data::DataSettings settings;
  settings.cache.sweep_interval = lr::data::MemoryCache::Duration::zero();
  auto bundle = lr::data::NewData(&section, settings);
  if (!bundle.ok()) {
    std::fprintf(stderr, "open: %s\n", bundle.error().message().c_str());
    return 1;
  }
  if (lr::Error e = lr::bench::SeedCatalogue(*bundle->data, lr::bench::SeedSize::Of(videos))) {
    std::fprintf(stderr, "seed: %s\n", e.message().c_str());
    return 1;
  }
  return 0;
}
