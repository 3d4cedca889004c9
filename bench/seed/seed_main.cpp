// Writes the load-run catalogue into a folder's main.db (and an empty back.db), migrated by the
// server's own start-up path.
//
//   lr_bench_seed FOLDER [videos]   (default 100000)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seed/catalogue_seed.h"
#include "conf/conf.pb.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [videos]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int64_t videos = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 100000;
  if (videos < 1) {
    std::fprintf(stderr, "videos must be at least 1\n");
    return 2;
  }
  kratos::api::Data section;
  section.mutable_database()->set_dbtype("sqlite");
  section.mutable_database()->set_dbname(dir + "/main.db");
  section.mutable_back_db()->set_dbname(dir + "/back.db");
  lr::data::DataSettings settings;
  settings.cache.sweep_interval = lr::data::Cache::Duration::zero();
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
