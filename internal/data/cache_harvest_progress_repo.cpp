/*
 * Stores the progress of a harvest as one cache text per collect_id. Saving encodes six numbers
 * and reading decodes them; the callback form wraps the plain read in a CacheCall, and clearing
 * reads first to learn which run owns the entry. The repository changes no state of its own: what
 * callers share lies in the cache behind data_.
 */
#include "internal/data/cache_harvest_progress_repo.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "internal/data/repo_util.h"
#include "internal/repo/cache_call.h"

namespace lr::data {
namespace {

using repo::HarvestProgress;
using repo::KeySpace;

// One text of six decimals, so that a reader never sees half of a write.
std::string Encode(const HarvestProgress& p) {
  // Run 7 at page 2 of 10 and film 35 of 200, started at 1000, becomes "7 2 10 35 200 1000".
  // Decode reads by position, so the two orders must change together.
  std::string out;
  for (int64_t n : {p.run_id, p.page, p.page_total, p.film, p.film_total, p.start_time}) {
    if (!out.empty()) out += ' ';
    out += std::to_string(n);
  }
  return out;
}

// Accepts exactly six decimals with one space between them: "7 2 10" fails at the fourth number,
// and anything after the sixth fails the last check.
std::optional<HarvestProgress> Decode(std::string_view text) {
  std::array<int64_t, 6> n{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (size_t i = 0; i < n.size(); ++i) {
    if (i > 0) {
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    // from_chars skips no blanks, so a doubled space or an empty text is an error here, as is a
    // number too large for int64_t.
    auto [next, ec] = std::from_chars(at, end, n[i]);
    if (ec != std::errc()) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return HarvestProgress{.run_id = n[0],
                         .page = n[1],
                         .page_total = n[2],
                         .film = n[3],
                         .film_total = n[4],
                         .start_time = n[5]};
}

class CacheHarvestProgressRepo final : public repo::HarvestProgressRepo {
 public:
  explicit CacheHarvestProgressRepo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

  Error SaveHarvestProgress(const Ctx& ctx, int64_t collect_id, const HarvestProgress& progress,
                            std::chrono::seconds lifetime) const override {
    return Logged(ctx, data_->GetCache().Set(KeySpace::kHarvestProgress, std::to_string(collect_id),
                                             Encode(progress), lifetime));
  }

  Result<std::optional<HarvestProgress>> GetHarvestProgress(const Ctx& ctx,
                                                            int64_t collect_id) const override {
    // A failing cache gives an error, while a missing entry gives a success holding no value.
    auto text = data_->GetCache().GetText(KeySpace::kHarvestProgress, std::to_string(collect_id));
    if (!text.ok()) return Logged(ctx, text.TakeError());
    if (!text->has_value()) return std::optional<HarvestProgress>();
    // An entry this code did not write counts as none.
    return Decode(**text);
  }

  void ReadHarvestProgress(const Ctx& ctx, int64_t collect_id,
                           Then<std::optional<HarvestProgress>> done) const override {
    // The callable keeps a bare this, so the repository must outlive the call; ctx and collect_id
    // are copied.
    repo::CacheCall<std::optional<HarvestProgress>>(
        data_->GetCache(), [this, ctx, collect_id] { return GetHarvestProgress(ctx, collect_id); },
        std::move(done));
  }

  // Read, then dropped: another run of the source that saved in between loses its entry until
  // its next save, at most a second or a page later.
  Error ClearHarvestProgress(const Ctx& ctx, int64_t collect_id, int64_t run_id) const override {
    auto held = GetHarvestProgress(ctx, collect_id);
    if (!held.ok()) return held.TakeError();
    // Having nothing to clear counts as success. If run 7 ends after run 8 has saved, the ids
    // differ and run 8's entry stays.
    if (!held->has_value() || (*held)->run_id != run_id) return {};
    return Logged(ctx,
                  data_->GetCache().Delete(KeySpace::kHarvestProgress, std::to_string(collect_id)));
  }

 private:
  std::shared_ptr<const Data> data_;
};

}  // namespace

std::shared_ptr<repo::HarvestProgressRepo> NewHarvestProgressRepo(
    std::shared_ptr<const Data> data) {
  return std::make_shared<CacheHarvestProgressRepo>(std::move(data));
}

}  // namespace lr::data
