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
#include "internal/data/query/gen/admin.h"
#include "internal/data/query/gen/admin_login_record.h"
#include "internal/data/query/gen/adv_position.h"
#include "internal/data/query/gen/adv_position_bind.h"
#include "internal/data/query/gen/advertising.h"
#include "internal/data/query/gen/advertising_library.h"
#include "internal/data/query/gen/album.h"
#include "internal/data/query/gen/album_collection.h"
#include "internal/data/query/gen/article.h"
#include "internal/data/query/gen/article_chapter.h"
#include "internal/data/query/gen/article_kw.h"
#include "internal/data/query/gen/back_info.h"
#include "internal/data/query/gen/back_table.h"
#include "internal/data/query/gen/categ.h"
#include "internal/data/query/gen/collect.h"
#include "internal/data/query/gen/collect_detail.h"
#include "internal/data/query/gen/collect_log.h"
#include "internal/data/query/gen/collect_task.h"
#include "internal/data/query/gen/extra.h"
#include "internal/data/query/gen/keyword.h"
#include "internal/data/query/gen/person.h"
#include "internal/data/query/gen/person_categ.h"
#include "internal/data/query/gen/person_kw.h"
#include "internal/data/query/gen/picture.h"
#include "internal/data/query/gen/picture_chapter.h"
#include "internal/data/query/gen/picture_kw.h"
#include "internal/data/query/gen/play_line.h"
#include "internal/data/query/gen/pop_day.h"
#include "internal/data/query/gen/role.h"
#include "internal/data/query/gen/site.h"
#include "internal/data/query/gen/system_config.h"
#include "internal/data/query/gen/tag.h"
#include "internal/data/query/gen/tag_relation.h"
#include "internal/data/query/gen/template.h"
#include "internal/data/query/gen/token.h"
#include "internal/data/query/gen/type_relation.h"
#include "internal/data/query/gen/types.h"
#include "internal/data/query/gen/video.h"
#include "internal/data/query/gen/video_area.h"
#include "internal/data/query/gen/video_kw.h"
#include "internal/data/query/gen/video_option.h"
#include "internal/data/query/gen/video_person.h"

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

// The 38 descriptors, in table-name order, over one handle: plain values, never changed once
// made, so every root over the same handle can share one set.
struct QueryTables {
  explicit QueryTables(Handle db);
  void Rebind(Handle db);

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
  // Not a main table: the narrow keyword rows that the database keeps beside t_video.
  VideoKwDesc VideoKw;
  PersonKwDesc PersonKw;
  PictureKwDesc PictureKw;
  ArticleKwDesc ArticleKw;
};

class Query {
 public:
  explicit Query(Handle db);
  Query(const Query& other);
  Query& operator=(const Query&) = delete;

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

  Handle db_;
  std::shared_ptr<db::Executor> keep_;  // set when the root was given shared ownership
  // The descriptors over db_. A root over one of the shared handles takes a set made once per
  // thread and handle, so building a root copies nothing; a transaction's root has its own.
  std::shared_ptr<const QueryTables> tables_;

 public:
  const AdminDesc& Admin = tables_->Admin;
  const AdminLoginRecordDesc& AdminLoginRecord = tables_->AdminLoginRecord;
  const AdvPositionDesc& AdvPosition = tables_->AdvPosition;
  const AdvPositionBindDesc& AdvPositionBind = tables_->AdvPositionBind;
  const AdvertisingDesc& Advertising = tables_->Advertising;
  const AdvertisingLibraryDesc& AdvertisingLibrary = tables_->AdvertisingLibrary;
  const AlbumDesc& Album = tables_->Album;
  const AlbumCollectionDesc& AlbumCollection = tables_->AlbumCollection;
  const ArticleDesc& Article = tables_->Article;
  const ArticleChapterDesc& ArticleChapter = tables_->ArticleChapter;
  const BackInfoDesc& BackInfo = tables_->BackInfo;
  const BackTableDesc& BackTable = tables_->BackTable;
  const CategDesc& Categ = tables_->Categ;
  const CollectDesc& Collect = tables_->Collect;
  const CollectDetailDesc& CollectDetail = tables_->CollectDetail;
  const CollectLogDesc& CollectLog = tables_->CollectLog;
  const CollectTaskDesc& CollectTask = tables_->CollectTask;
  const ExtraDesc& Extra = tables_->Extra;
  const KeywordDesc& Keyword = tables_->Keyword;
  const PersonDesc& Person = tables_->Person;
  const PersonCategDesc& PersonCateg = tables_->PersonCateg;
  const PictureDesc& Picture = tables_->Picture;
  const PictureChapterDesc& PictureChapter = tables_->PictureChapter;
  const PlayLineDesc& PlayLine = tables_->PlayLine;
  const PopDayDesc& PopDay = tables_->PopDay;
  const RoleDesc& Role = tables_->Role;
  const SiteDesc& Site = tables_->Site;
  const SystemConfigDesc& SystemConfig = tables_->SystemConfig;
  const TagDesc& Tag = tables_->Tag;
  const TagRelationDesc& TagRelation = tables_->TagRelation;
  const TemplateDesc& Template = tables_->Template;
  const TokenDesc& Token = tables_->Token;
  const TypeRelationDesc& TypeRelation = tables_->TypeRelation;
  const TypesDesc& Types = tables_->Types;
  const VideoDesc& Video = tables_->Video;
  const VideoAreaDesc& VideoArea = tables_->VideoArea;
  const VideoOptionDesc& VideoOption = tables_->VideoOption;
  const VideoPersonDesc& VideoPerson = tables_->VideoPerson;
  const VideoKwDesc& VideoKw = tables_->VideoKw;
  const PersonKwDesc& PersonKw = tables_->PersonKw;
  const PictureKwDesc& PictureKw = tables_->PictureKw;
  const ArticleKwDesc& ArticleKw = tables_->ArticleKw;
};

// A new root over the handle; cannot fail. The handle must outlive the root and every query
// object made from it (the data layer's handles and a context's transaction do).
Query Use(db::Executor& handle);
// The same, keeping the handle alive for as long as the root lives.
Query Use(std::shared_ptr<db::Executor> handle);

}  // namespace lr::query
