// Numbers shared by every subsystem: modules, statuses, positions, image sources, price types,
// cast kinds, popularity compensation, setting kinds and advertisement kinds. Unscoped so they drop
// straight into integer columns and messages.
#pragma once

#include <cstdint>

namespace lr::constant {

// The f_module column and the API's module numbers; 0 means none.
enum ModuleType : int32_t {
  kModuleNone = 0,
  kModuleVideo = 1,
  kModulePicture = 2,
  kModuleArticle = 3,
  kModulePerson = 4,
  kModuleRole = 5,
};

// Status of items; collection sources and tasks are collecting while a harvest runs.
enum StatusType : int32_t {
  kStatusEnabled = 1,
  kStatusDisabled = 2,
  kStatusCollecting = 3,
};

// Categories and albums store the bitwise OR of the chosen positions.
enum PositionType : int32_t {
  kPositionNone = 0,
  kPositionTop = 1,
  kPositionHome = 2,
};

// Where an image lives: a file stored here, or an outside address (covers, avatars and
// advertisement images).
enum ImageSourceType : int32_t {
  kImageLocal = 1,
  kImageOutside = 2,
};

// The price type of videos, atlases, articles and albums; 0 where none was given.
enum PriceType : int32_t {
  kPriceNone = 0,
  kPriceFree = 1,
  kPricePaid = 2,
  kPricePayPerView = 3,
};

// What a person is in a video's cast (the f_type of a video's person link).
enum VideoPersonType : int32_t {
  kVideoPersonActor = 1,
  kVideoPersonDirector = 2,
};

// Whether the popularity an operator adds to an item counts (f_pop_compensated).
enum CompensationType : int32_t {
  kCompensated = 1,
  kNotCompensated = 2,
};

// The kinds of setting; DomainReplace names the domain replacement and is never stored.
enum ConfigType : int32_t {
  kConfigUnknown = 0,
  kImageConf = 1,
  kImageDomainConf = 2,
  kGetMovieConf = 3,
  kCustomConf = 4,
  kBlankConf = 5,
  kBaseConf = 6,
  kCollectVideoConf = 7,
  kCollectAtlasConf = 8,
  kCollectArticleConf = 9,
  kCollectPersonConf = 10,
  kPreferencesConf = 11,
  kDomainReplace = 12,
};

// The eight kinds of advertisement.
enum AdvType : int32_t {
  kAdvStart = 1,
  kAdvPopup = 2,
  kAdvCarousel = 3,
  kAdvBanner = 4,
  kAdvBottom = 5,
  kAdvBeforePlay = 6,
  kAdvPause = 7,
  kAdvColumn = 8,
};

}  // namespace lr::constant
