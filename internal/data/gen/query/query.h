// The query root: one descriptor per table over one database handle (the main handle, the
// backup catalogue's, or a transaction). Built anew by every repository operation and never
// kept; building it runs nothing.
//
//   auto q = query::Use(data.DB(ctx));
//   auto admin = q.Admin.WithContext(ctx).Where(q.Admin.Username.Eq(name)).First();
#pragma once

#include <functional>
#include <memory>

#include "common/base/ctx.h"
#include "common/base/error.h"
#include "common/db/executor.h"
#include "internal/data/gen/query/admin.h"
#include "internal/data/gen/query/admin_login_record.h"
#include "internal/data/gen/query/adv_position.h"
#include "internal/data/gen/query/adv_position_bind.h"
#include "internal/data/gen/query/advertising.h"
#include "internal/data/gen/query/advertising_library.h"
#include "internal/data/gen/query/album.h"
#include "internal/data/gen/query/album_collection.h"
#include "internal/data/gen/query/article.h"
#include "internal/data/gen/query/article_chapter.h"
#include "internal/data/gen/query/back_info.h"
#include "internal/data/gen/query/back_table.h"
#include "internal/data/gen/query/categ.h"
#include "internal/data/gen/query/collect.h"
#include "internal/data/gen/query/collect_detail.h"
#include "internal/data/gen/query/collect_log.h"
#include "internal/data/gen/query/collect_task.h"
#include "internal/data/gen/query/extra.h"
#include "internal/data/gen/query/keyword.h"
#include "internal/data/gen/query/person.h"
#include "internal/data/gen/query/person_categ.h"
#include "internal/data/gen/query/picture.h"
#include "internal/data/gen/query/picture_chapter.h"
#include "internal/data/gen/query/play_line.h"
#include "internal/data/gen/query/pop_day.h"
#include "internal/data/gen/query/role.h"
#include "internal/data/gen/query/site.h"
#include "internal/data/gen/query/system_config.h"
#include "internal/data/gen/query/tag.h"
#include "internal/data/gen/query/tag_relation.h"
#include "internal/data/gen/query/template.h"
#include "internal/data/gen/query/token.h"
#include "internal/data/gen/query/type_relation.h"
#include "internal/data/gen/query/types.h"
#include "internal/data/gen/query/video.h"
#include "internal/data/gen/query/video_area.h"
#include "internal/data/gen/query/video_option.h"
#include "internal/data/gen/query/video_person.h"

namespace lr::query {

// One query object per table, all bound to one request context.
struct QueryCtx {
  AdminDo Admin;
  AdminLoginRecordDo AdminLoginRecord;
  AdvPositionDo AdvPosition;
  AdvPositionBindDo AdvPositionBind;
  AdvertisingDo Advertising;
  AdvertisingLibraryDo AdvertisingLibrary;
  AlbumDo Album;
  AlbumCollectionDo AlbumCollection;
  ArticleDo Article;
  ArticleChapterDo ArticleChapter;
  BackInfoDo BackInfo;
  BackTableDo BackTable;
  CategDo Categ;
  CollectDo Collect;
  CollectDetailDo CollectDetail;
  CollectLogDo CollectLog;
  CollectTaskDo CollectTask;
  ExtraDo Extra;
  KeywordDo Keyword;
  PersonDo Person;
  PersonCategDo PersonCateg;
  PictureDo Picture;
  PictureChapterDo PictureChapter;
  PlayLineDo PlayLine;
  PopDayDo PopDay;
  RoleDo Role;
  SiteDo Site;
  SystemConfigDo SystemConfig;
  TagDo Tag;
  TagRelationDo TagRelation;
  TemplateDo Template;
  TokenDo Token;
  TypeRelationDo TypeRelation;
  TypesDo Types;
  VideoDo Video;
  VideoAreaDo VideoArea;
  VideoOptionDo VideoOption;
  VideoPersonDo VideoPerson;
};

class Query {
 public:
  explicit Query(Handle db);

  // Every table bound to the context at once; the root is unchanged.
  QueryCtx WithContext(const Ctx& ctx) const;

  // Runs fn with a root over a new transaction on this root's handle, or over a savepoint when
  // the handle is itself a transaction: committed (or the savepoint kept) when fn returns no
  // failure, rolled back (to the savepoint) when it fails or throws. Returns fn's failure
  // unchanged, or the failure of beginning, setting the savepoint or committing.
  Error Transaction(const std::function<Error(const Query& tx)>& fn) const;

 private:
  friend Query Use(std::shared_ptr<db::Executor> handle);

  // The same root over another handle: only the handle in each query object changes.
  Query Clone(Handle db) const;
  Query(Handle db, int tag);  // builds every descriptor; only the prototype is made this way
  static const Query& Prototype();
  void Rebind(Handle db);

  Handle db_;
  std::shared_ptr<db::Executor> keep_;  // set when the root was given shared ownership

 public:
  AdminDesc Admin;
  AdminLoginRecordDesc AdminLoginRecord;
  AdvPositionDesc AdvPosition;
  AdvPositionBindDesc AdvPositionBind;
  AdvertisingDesc Advertising;
  AdvertisingLibraryDesc AdvertisingLibrary;
  AlbumDesc Album;
  AlbumCollectionDesc AlbumCollection;
  ArticleDesc Article;
  ArticleChapterDesc ArticleChapter;
  BackInfoDesc BackInfo;
  BackTableDesc BackTable;
  CategDesc Categ;
  CollectDesc Collect;
  CollectDetailDesc CollectDetail;
  CollectLogDesc CollectLog;
  CollectTaskDesc CollectTask;
  ExtraDesc Extra;
  KeywordDesc Keyword;
  PersonDesc Person;
  PersonCategDesc PersonCateg;
  PictureDesc Picture;
  PictureChapterDesc PictureChapter;
  PlayLineDesc PlayLine;
  PopDayDesc PopDay;
  RoleDesc Role;
  SiteDesc Site;
  SystemConfigDesc SystemConfig;
  TagDesc Tag;
  TagRelationDesc TagRelation;
  TemplateDesc Template;
  TokenDesc Token;
  TypeRelationDesc TypeRelation;
  TypesDesc Types;
  VideoDesc Video;
  VideoAreaDesc VideoArea;
  VideoOptionDesc VideoOption;
  VideoPersonDesc VideoPerson;
};

// A new root over the handle; cannot fail. The handle must outlive the root and every query
// object made from it (the data layer's handles and a context's transaction do).
Query Use(db::Executor& handle);
// The same, keeping the handle alive for as long as the root lives.
Query Use(std::shared_ptr<db::Executor> handle);

}  // namespace lr::query
