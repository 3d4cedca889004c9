// Seeds the catalogue the HTTP benchmarks read, through the server's own start-up path: a team of
// operator accounts (one full list page by default) and the station's base settings. Writes an
// operator token for the super admin to a file (stored as its digest, as sign-in
// stores it). Standard output carries the statement log, as the server's does.
//
//   lr_bench_seed -conf <config.yaml> -token <file> [-admins N]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "internal/biz/system_conf_usecase.h"
#include "internal/conf/app_settings.h"
#include "internal/conf/loader.h"
#include "internal/data/data.h"
#include "internal/data/query/query.h"
#include "internal/data/sql_admin_repo.h"
#include "internal/data/sql_system_config_repo.h"
#include "internal/util/token/jwt.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "lr_bench_seed: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string conf_path, token_path;
  int admins = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "-conf") {
      conf_path = argv[i + 1];
    } else if (flag == "-token") {
      token_path = argv[i + 1];
    } else if (flag == "-admins") {
      admins = std::atoi(argv[i + 1]);
    } else {
      return Fail("unknown flag " + flag);
    }
  }
  if (conf_path.empty() || token_path.empty()) {
    return Fail("usage: lr_bench_seed -conf <config.yaml> -token <file> [-admins N]");
  }

  auto bc = lr::conf::Load(conf_path);
  if (!bc.ok()) return Fail(bc.error().message());
  lr::data::DataSettings settings;
  settings.admin_password = lr::conf::AdminPassword(*bc);
  auto bundle = lr::data::NewData(bc->has_data() ? &bc->data() : nullptr, settings);
  if (!bundle.ok()) return Fail(bundle.error().message());
  const auto& data = bundle->data;
  const lr::Ctx ctx = lr::Ctx::Background();
  const int64_t now = static_cast<int64_t>(std::time(nullptr));

  auto q = lr::query::Use(*data->MainDB());
  auto count = q.Admin.WithContext(ctx).Count();
  if (!count.ok()) return Fail(count.error().message());
  std::vector<lr::model::Admin> rows;
  for (int64_t i = *count; i <= admins; ++i) {  // the super admin is one of the rows
    lr::model::Admin a;
    a.username = "bench_" + std::to_string(i);
    a.password = "not-a-digest";
    a.role = "运营";
    a.status = 1;
    a.remark = "benchmark account";
    a.created_at = now - i;
    rows.push_back(std::move(a));
  }
  if (!rows.empty()) {
    if (lr::Error e = q.Admin.WithContext(ctx).CreateInBatches(rows, 50)) return Fail(e.message());
  }

  lr::biz::SystemConfUseCase settings_usecase(data, lr::data::NewSystemRepo(data),
                                              std::make_shared<lr::global::PlatformState>());
  if (lr::Error e = settings_usecase.SaveBaseConf(ctx, {.cms_code = "bench-station"})) {
    return Fail(e.message());
  }

  auto super = q.Admin.WithContext(ctx).Where(q.Admin.Username.Eq("admin")).First();
  if (!super.ok()) return Fail(super.error().message());
  auto token = lr::util::GenJwtToken(std::to_string(super->id), lr::conf::JwtKey(*bc), now);
  if (!token.ok()) return Fail(token.error().message());
  auto repo = lr::data::NewAdminRepo(data);
  if (lr::Error e = repo->CreateToken(ctx, *token, super->id)) return Fail(e.message());
  std::FILE* out = std::fopen(token_path.c_str(), "w");
  if (out == nullptr) return Fail("cannot write " + token_path);
  std::fprintf(out, "%s\n", token->c_str());
  return std::fclose(out) == 0 ? 0 : Fail("cannot write " + token_path);
}
