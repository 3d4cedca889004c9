/*
 * Gathers the table descriptions that each row type's header builds at compile time into four
 * constant arrays, and hands them out as read-only spans. The arrays hold pointers to the
 * Schema<Row>::kTable objects, or thin wrappers around them, so no column data is copied. Main,
 * backup-catalogue and internal tables sit in separate arrays, and the array a row type is put in
 * decides which function reports it. A new row type reaches callers of these functions once its
 * header is included here and it is entered in the right array.
 */
#include "internal/model/table_list.h"

#include <array>

#include "internal/model/admin.h"
#include "internal/model/admin_login_record.h"
#include "internal/model/adv_position.h"
#include "internal/model/adv_position_bind.h"
#include "internal/model/advertising.h"
#include "internal/model/advertising_library.h"
#include "internal/model/album.h"
#include "internal/model/album_collection.h"
#include "internal/model/article.h"
#include "internal/model/article_chapter.h"
#include "internal/model/back_info.h"
#include "internal/model/back_table.h"
#include "internal/model/categ.h"
#include "internal/model/collect.h"
#include "internal/model/collect_detail.h"
#include "internal/model/collect_log.h"
#include "internal/model/collect_task.h"
#include "internal/model/extra.h"
#include "internal/model/keyword.h"
#include "internal/model/person.h"
#include "internal/model/person_categ.h"
#include "internal/model/picture.h"
#include "internal/model/picture_chapter.h"
#include "internal/model/play_line.h"
#include "internal/model/pop_day.h"
#include "internal/model/role.h"
#include "internal/model/rule_lock.h"
#include "internal/model/site.h"
#include "internal/model/system_config.h"
#include "internal/model/tag.h"
#include "internal/model/tag_relation.h"
#include "internal/model/template.h"
#include "internal/model/token.h"
#include "internal/model/type_relation.h"
#include "internal/model/types.h"
#include "internal/model/video.h"
#include "internal/model/video_area.h"
#include "internal/model/video_option.h"
#include "internal/model/video_person.h"

namespace lr::model {

namespace {

// Position matters, since callers get the entries in this order. The size is written out: an entry
// too many does not compile, but one too few leaves a null pointer at the end, so change the
// number together with the list.
constexpr std::array<const TableInfo*, 36> kMainTables = {
    &TableOf<Admin>(),
    &TableOf<AdminLoginRecord>(),
    &TableOf<AdvertisingLibrary>(),
    &TableOf<Advertising>(),
    &TableOf<Collect>(),
    &TableOf<CollectLog>(),
    &TableOf<CollectDetail>(),
    &TableOf<CollectTask>(),
    &TableOf<SystemConfig>(),
    &TableOf<AdvPosition>(),
    &TableOf<AdvPositionBind>(),
    &TableOf<Template>(),
    &TableOf<PlayLine>(),
    &TableOf<Token>(),
    &TableOf<Picture>(),
    &TableOf<Album>(),
    &TableOf<Types>(),
    &TableOf<AlbumCollection>(),
    &TableOf<Video>(),
    &TableOf<VideoArea>(),
    &TableOf<VideoOption>(),
    &TableOf<VideoPerson>(),
    &TableOf<Article>(),
    &TableOf<ArticleChapter>(),
    &TableOf<Categ>(),
    &TableOf<Keyword>(),
    &TableOf<Person>(),
    &TableOf<PersonCateg>(),
    &TableOf<PictureChapter>(),
    &TableOf<Site>(),
    &TableOf<Role>(),
    &TableOf<Extra>(),
    &TableOf<Tag>(),
    &TableOf<TagRelation>(),
    &TableOf<TypeRelation>(),
    &TableOf<PopDay>(),
};

// Kept by hand in step with kMainTables: entry i of both refers to the same TableInfo, for example
// Video at index 18. Nothing checks this at compile time, so add, move or remove entries in both.
// Models has no default constructor, so here a missing entry fails to compile.
constexpr std::array<Models, 36> kMainModels = {
    Models(TableOf<Admin>()),
    Models(TableOf<AdminLoginRecord>()),
    Models(TableOf<AdvertisingLibrary>()),
    Models(TableOf<Advertising>()),
    Models(TableOf<Collect>()),
    Models(TableOf<CollectLog>()),
    Models(TableOf<CollectDetail>()),
    Models(TableOf<CollectTask>()),
    Models(TableOf<SystemConfig>()),
    Models(TableOf<AdvPosition>()),
    Models(TableOf<AdvPositionBind>()),
    Models(TableOf<Template>()),
    Models(TableOf<PlayLine>()),
    Models(TableOf<Token>()),
    Models(TableOf<Picture>()),
    Models(TableOf<Album>()),
    Models(TableOf<Types>()),
    Models(TableOf<AlbumCollection>()),
    Models(TableOf<Video>()),
    Models(TableOf<VideoArea>()),
    Models(TableOf<VideoOption>()),
    Models(TableOf<VideoPerson>()),
    Models(TableOf<Article>()),
    Models(TableOf<ArticleChapter>()),
    Models(TableOf<Categ>()),
    Models(TableOf<Keyword>()),
    Models(TableOf<Person>()),
    Models(TableOf<PersonCateg>()),
    Models(TableOf<PictureChapter>()),
    Models(TableOf<Site>()),
    Models(TableOf<Role>()),
    Models(TableOf<Extra>()),
    Models(TableOf<Tag>()),
    Models(TableOf<TagRelation>()),
    Models(TableOf<TypeRelation>()),
    Models(TableOf<PopDay>()),
};

// Both row types appear in neither main array, so a walk over TableList() or ModelsList() does not
// meet them.
constexpr std::array<const TableInfo*, 2> kBackupTables = {
    &TableOf<BackTable>(),
    &TableOf<BackInfo>(),
};

// RuleLock is kept apart because whatever enters kMainTables is also reported by TableList().
constexpr std::array<const TableInfo*, 1> kInternalTables = {
    &TableOf<RuleLock>(),
};

}  // namespace

// The span views an array of static storage duration, so callers may keep it for the life of the
// program.
std::span<const TableInfo* const> TableList() {
  return kMainTables;
}

// Each element's Table() gives the same object that TableList() points to at that index.
std::span<const Models> ModelsList() {
  return kMainModels;
}

std::span<const TableInfo* const> BackupTableList() {
  return kBackupTables;
}

// Code that needs every table of the main database has to walk this list as well as TableList().
std::span<const TableInfo* const> InternalTableList() {
  return kInternalTables;
}

}  // namespace lr::model
