// The setting documents as records, each with the field table of its stored form (custom sets
// are repo::CustomSet). The enumerated rule lists hold the rule numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/biz/settings/doc_fields.h"
#include "internal/repo/system_config_repo.h"

namespace lr::settings {

// These zeros and the empty list are what a stored document is decoded onto. When no row can be
// read, GetImageSet gives a different set that allows all five types.
struct ImageSetting {
  int32_t volume = 0;               // KiB
  std::vector<int32_t> img_type{};  // 0 jpg (and jpeg), 1 png, 2 bmp, 3 webp, 4 gif

  // Compares member by member, and lists by length and order: img_type {0, 1} and {1, 0} make two
  // unequal settings though they allow the same types.
  bool operator==(const ImageSetting&) const = default;
};

// The address prefixes of stored images, by where they are shown.
struct ImageDomainSetting {
  std::string movie_cover{};
  std::string atlas_cover{};
  std::string article_cover{};
  std::string person_cover{};
  std::string atlas_content_cover{};
  std::string adv_cover{};

  bool operator==(const ImageDomainSetting&) const = default;
};

// Where film data comes from: the platform's servers, or the addresses given here (1).
struct MovieSetting {
  // SaveMovieSet hands this number and the three addresses to the platform state once the row is
  // written, so the copy in memory changes without reading the row again.
  int32_t interface_type = 0;
  std::string douban_movie_addr{};
  std::string douban_person_addr{};
  std::string douban_cover_addr{};

  bool operator==(const MovieSetting&) const = default;
};

struct BlankSetting {
  std::vector<std::string> ip_list{};

  bool operator==(const BlankSetting&) const = default;
};

// The code lives in two places, the stored row and the platform state. SaveBaseConf and DeleteConf
// change both, the row first; code that wrote the row by another way would leave the two apart.
struct BaseSetting {
  std::string cms_code{};  // the station check code

  bool operator==(const BaseSetting&) const = default;
};

// The zeros and empty lists here are not the working defaults. Without a row GetCollectVideoConf
// answers with CollectVideoDefaults: put rules 0, 2 and 3, update rules 0 to 16, random_play
// {1000, 3000} and random_score {6, 10}.
struct CollectVideoSetting {
  int32_t sync_cover = 0;
  int32_t put_in_time = 0;
  int32_t update_type = 0;
  int32_t random_popularity = 0;
  std::vector<int32_t> random_play{};
  // Floats here but int32 in CollectContentSetting, so the two settings cannot share a struct or a
  // field table.
  std::vector<float> random_score{};
  std::vector<int32_t> put_rule{};
  // The list can hold a number that names no rule; the defaults put 6 in it. Code that maps
  // numbers to rules has to cope with that.
  std::vector<int32_t> update_rule{};
  std::string title_filter{};
  std::string title_replace{};

  bool operator==(const CollectVideoSetting&) const = default;
};

// Atlases and articles alike; their put-in rules number 0 name, 1 category, 2 author.
struct CollectContentSetting {
  int32_t sync_cover = 0;
  int32_t put_in_time = 0;
  int32_t random_popularity = 0;
  std::vector<int32_t> random_play{};
  std::vector<int32_t> random_score{};
  std::vector<int32_t> put_rule{};
  // 0 and 1 by default: 0 is the resource for atlases and the content for articles, 1 the cover
  // for both.
  std::vector<int32_t> update_rule{};
  std::string title_filter{};
  std::string title_replace{};

  bool operator==(const CollectContentSetting&) const = default;
};

// Close to CollectContentSetting but without put_in_time and random_score, and with random_views
// where that one has random_play. Without a row the reader gives put rule 0, update rule 0 and
// views {1000, 3000}.
struct CollectPersonSetting {
  int32_t sync_cover = 0;
  int32_t random_popularity = 0;
  std::vector<int32_t> random_views{};
  std::vector<int32_t> put_rule{};
  std::vector<int32_t> update_rule{};
  std::string title_filter{};
  std::string title_replace{};

  bool operator==(const CollectPersonSetting&) const = default;
};

// The text is one string member of a stored document, not the document itself, so whatever
// structure it has inside is not described by the field table.
struct PreferencesSetting {
  std::string set{};  // the console's own text

  bool operator==(const PreferencesSetting&) const = default;
};

// ---- the stored forms ---------------------------------------------------------------------------

inline constexpr DocField<ImageSetting> kImageFields[] = {
    {"volume", "int32", &ImageSetting::volume},
    {"img_type", "[]ImgType", &ImageSetting::img_type},
};
// SaveImageSet and GetImageSet both go through this shape, so a key changed in the table changes
// writing and reading at once, while rows saved earlier still hold the old key.
inline constexpr DocShape<ImageSetting> kImageDoc{"ImageSet", kImageFields};

// Each entry pairs a stored key with a member. All six members are strings, so two swapped
// pointers would still compile, and rows already stored would come back with their addresses
// crossed.
inline constexpr DocField<ImageDomainSetting> kImageDomainFields[] = {
    {"movie_cover", "string", &ImageDomainSetting::movie_cover},
    {"atlas_cover", "string", &ImageDomainSetting::atlas_cover},
    {"article_cover", "string", &ImageDomainSetting::article_cover},
    {"person_cover", "string", &ImageDomainSetting::person_cover},
    {"atlas_content_cover", "string", &ImageDomainSetting::atlas_content_cover},
    {"adv_cover", "string", &ImageDomainSetting::adv_cover},
};
inline constexpr DocShape<ImageDomainSetting> kImageDomainDoc{"ImageDomainSet", kImageDomainFields};

inline constexpr DocField<MovieSetting> kMovieFields[] = {
    {"interface_type", "int32", &MovieSetting::interface_type},
    {"douban_movie_addr", "string", &MovieSetting::douban_movie_addr},
    {"douban_person_addr", "string", &MovieSetting::douban_person_addr},
    {"douban_cover_addr", "string", &MovieSetting::douban_cover_addr},
};
inline constexpr DocShape<MovieSetting> kMovieDoc{"GetMovieSetReq", kMovieFields};

inline constexpr DocField<BlankSetting> kBlankFields[] = {
    {"ip_list", "[]string", &BlankSetting::ip_list},
};
inline constexpr DocShape<BlankSetting> kBlankDoc{"BlankSet", kBlankFields};

inline constexpr DocField<BaseSetting> kBaseFields[] = {
    {"cms_code", "string", &BaseSetting::cms_code},
};
inline constexpr DocShape<BaseSetting> kBaseDoc{"BaseConfSet", kBaseFields};

// The second column is text and says more than the member's type: put_rule and update_rule are
// int32 lists in memory, yet typed by their rule names here.
inline constexpr DocField<CollectVideoSetting> kCollectVideoFields[] = {
    {"sync_cover", "int32", &CollectVideoSetting::sync_cover},
    {"put_in_time", "int32", &CollectVideoSetting::put_in_time},
    {"update_type", "int32", &CollectVideoSetting::update_type},
    {"random_popularity", "int32", &CollectVideoSetting::random_popularity},
    {"random_play", "[]int32", &CollectVideoSetting::random_play},
    {"random_score", "[]float", &CollectVideoSetting::random_score},
    {"put_rule", "[]VideoPutInRule", &CollectVideoSetting::put_rule},
    {"update_rule", "[]VideoUpdateRule", &CollectVideoSetting::update_rule},
    {"title_filter", "string", &CollectVideoSetting::title_filter},
    {"title_replace", "string", &CollectVideoSetting::title_replace},
};
inline constexpr DocShape<CollectVideoSetting> kCollectVideoDoc{"CollectVideoSet",
                                                                kCollectVideoFields};

// Atlases and articles fill the same struct through separate tables that differ only in the type
// texts of put_rule and update_rule. A member added to the struct is stored for a kind only once
// that kind's own table lists it.
inline constexpr DocField<CollectContentSetting> kCollectAtlasFields[] = {
    {"sync_cover", "int32", &CollectContentSetting::sync_cover},
    {"put_in_time", "int32", &CollectContentSetting::put_in_time},
    {"random_popularity", "int32", &CollectContentSetting::random_popularity},
    {"random_play", "[]int32", &CollectContentSetting::random_play},
    {"random_score", "[]int32", &CollectContentSetting::random_score},
    {"put_rule", "[]AtlasPutInRule", &CollectContentSetting::put_rule},
    {"update_rule", "[]AtlasUpdateRule", &CollectContentSetting::update_rule},
    {"title_filter", "string", &CollectContentSetting::title_filter},
    {"title_replace", "string", &CollectContentSetting::title_replace},
};
inline constexpr DocShape<CollectContentSetting> kCollectAtlasDoc{"CollectAtlasSet",
                                                                  kCollectAtlasFields};

inline constexpr DocField<CollectContentSetting> kCollectArticleFields[] = {
    {"sync_cover", "int32", &CollectContentSetting::sync_cover},
    {"put_in_time", "int32", &CollectContentSetting::put_in_time},
    {"random_popularity", "int32", &CollectContentSetting::random_popularity},
    {"random_play", "[]int32", &CollectContentSetting::random_play},
    {"random_score", "[]int32", &CollectContentSetting::random_score},
    {"put_rule", "[]ArticlePutInRule", &CollectContentSetting::put_rule},
    {"update_rule", "[]ArticleUpdateRule", &CollectContentSetting::update_rule},
    {"title_filter", "string", &CollectContentSetting::title_filter},
    {"title_replace", "string", &CollectContentSetting::title_replace},
};
inline constexpr DocShape<CollectContentSetting> kCollectArticleDoc{"CollectArticleSet",
                                                                    kCollectArticleFields};

inline constexpr DocField<CollectPersonSetting> kCollectPersonFields[] = {
    {"sync_cover", "int32", &CollectPersonSetting::sync_cover},
    {"random_popularity", "int32", &CollectPersonSetting::random_popularity},
    {"random_views", "[]int32", &CollectPersonSetting::random_views},
    {"put_rule", "[]PersonPutInRule", &CollectPersonSetting::put_rule},
    {"update_rule", "[]PersonUpdateRule", &CollectPersonSetting::update_rule},
    {"title_filter", "string", &CollectPersonSetting::title_filter},
    {"title_replace", "string", &CollectPersonSetting::title_replace},
};
inline constexpr DocShape<CollectPersonSetting> kCollectPersonDoc{"CollectPersonSet",
                                                                  kCollectPersonFields};

inline constexpr DocField<PreferencesSetting> kPreferencesFields[] = {
    {"set", "string", &PreferencesSetting::set},
};
inline constexpr DocShape<PreferencesSetting> kPreferencesDoc{"PreferencesSetReq",
                                                              kPreferencesFields};

// Custom sets are stored as their requests. The document of an add: the five fields the add request
// carries.
inline constexpr DocField<repo::CustomSet> kCustomSetAddFields[] = {
    {"title", "string", &repo::CustomSet::title},
    {"logo", "string", &repo::CustomSet::logo},
    {"icon", "string", &repo::CustomSet::icon},
    {"logo_shape", "int32", &repo::CustomSet::logo_shape},
    {"status", "int32", &repo::CustomSet::status},
};
// Used here for writing: AddCustomSet encodes with it, and the id and create_at it leaves out are
// supplied from the row's own columns when the set is read.
inline constexpr DocShape<repo::CustomSet> kCustomSetAddDoc{"AddCustomSetReq", kCustomSetAddFields};

// The document of an update, and what a read takes: the whole request, id and create_at as
// sent.
inline constexpr DocField<repo::CustomSet> kCustomSetFields[] = {
    {"id", "int64", &repo::CustomSet::id},
    {"title", "string", &repo::CustomSet::title},
    {"logo", "string", &repo::CustomSet::logo},
    {"icon", "string", &repo::CustomSet::icon},
    {"logo_shape", "int32", &repo::CustomSet::logo_shape},
    {"status", "int32", &repo::CustomSet::status},
    {"create_at", "int64", &repo::CustomSet::create_at},
};
// Reads decode both forms of custom-set text with this one. A row from an add lacks id and
// create_at, one from an update has them as sent; ReadCustomSet overwrites both from the row
// either way, so a stale id in the text does not show.
inline constexpr DocShape<repo::CustomSet> kCustomSetDoc{"UpdateCustomSetReq", kCustomSetFields};

}  // namespace lr::settings
