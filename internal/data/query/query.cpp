/*
 * Builds the table descriptors and hands them to query roots. One prototype set is built per
 * process, and a set for a handle is a copy of it rebound to that handle. A root takes its set
 * from a small per-thread store, unless its handle is empty or a transaction; then the set is made
 * for that root alone. The public references of a root point into its set, so copies of a root
 * share the set's ownership. A transaction runs the caller's function with a second root, built
 * over the transaction's handle.
 */
#include "internal/data/query/query.h"

#include <type_traits>

namespace lr::query {

namespace {

// Descriptors are plain values: a set of them is a copy of one built once, moved onto its
// handle.
static_assert(std::is_trivially_copyable_v<QueryTables>);
// QueryTables being trivially copyable already requires this of each member. Naming the types one
// by one makes the build say which descriptor broke it, for instance by gaining a std::string.
static_assert(std::is_trivially_copyable_v<AdminDesc>);
static_assert(std::is_trivially_copyable_v<AdminLoginRecordDesc>);
static_assert(std::is_trivially_copyable_v<AdvPositionDesc>);
static_assert(std::is_trivially_copyable_v<AdvPositionBindDesc>);
static_assert(std::is_trivially_copyable_v<AdvertisingDesc>);
static_assert(std::is_trivially_copyable_v<AdvertisingLibraryDesc>);
static_assert(std::is_trivially_copyable_v<AlbumDesc>);
static_assert(std::is_trivially_copyable_v<AlbumCollectionDesc>);
static_assert(std::is_trivially_copyable_v<ArticleDesc>);
static_assert(std::is_trivially_copyable_v<ArticleChapterDesc>);
static_assert(std::is_trivially_copyable_v<BackInfoDesc>);
static_assert(std::is_trivially_copyable_v<BackTableDesc>);
static_assert(std::is_trivially_copyable_v<CategDesc>);
static_assert(std::is_trivially_copyable_v<CollectDesc>);
static_assert(std::is_trivially_copyable_v<CollectDetailDesc>);
static_assert(std::is_trivially_copyable_v<CollectLogDesc>);
static_assert(std::is_trivially_copyable_v<CollectTaskDesc>);
static_assert(std::is_trivially_copyable_v<ExtraDesc>);
static_assert(std::is_trivially_copyable_v<KeywordDesc>);
static_assert(std::is_trivially_copyable_v<PersonDesc>);
static_assert(std::is_trivially_copyable_v<PersonCategDesc>);
static_assert(std::is_trivially_copyable_v<PictureDesc>);
static_assert(std::is_trivially_copyable_v<PictureChapterDesc>);
static_assert(std::is_trivially_copyable_v<PlayLineDesc>);
static_assert(std::is_trivially_copyable_v<PopDayDesc>);
static_assert(std::is_trivially_copyable_v<RoleDesc>);
static_assert(std::is_trivially_copyable_v<SiteDesc>);
static_assert(std::is_trivially_copyable_v<SystemConfigDesc>);
static_assert(std::is_trivially_copyable_v<TagDesc>);
static_assert(std::is_trivially_copyable_v<TagRelationDesc>);
static_assert(std::is_trivially_copyable_v<TemplateDesc>);
static_assert(std::is_trivially_copyable_v<TokenDesc>);
static_assert(std::is_trivially_copyable_v<TypeRelationDesc>);
static_assert(std::is_trivially_copyable_v<TypesDesc>);
static_assert(std::is_trivially_copyable_v<VideoDesc>);
static_assert(std::is_trivially_copyable_v<VideoAreaDesc>);
static_assert(std::is_trivially_copyable_v<VideoOptionDesc>);
static_assert(std::is_trivially_copyable_v<VideoPersonDesc>);
static_assert(std::is_trivially_copyable_v<VideoKwDesc>);
static_assert(std::is_trivially_copyable_v<PersonKwDesc>);
static_assert(std::is_trivially_copyable_v<PictureKwDesc>);
static_assert(std::is_trivially_copyable_v<ArticleKwDesc>);

}  // namespace

// A table added to QueryTables has to be listed both here and in Rebind, since the sets that roots
// use are copies of one built over an empty handle.
QueryTables::QueryTables(Handle db)
    : Admin(db),
      AdminLoginRecord(db),
      AdvPosition(db),
      AdvPositionBind(db),
      Advertising(db),
      AdvertisingLibrary(db),
      Album(db),
      AlbumCollection(db),
      Article(db),
      ArticleChapter(db),
      BackInfo(db),
      BackTable(db),
      Categ(db),
      Collect(db),
      CollectDetail(db),
      CollectLog(db),
      CollectTask(db),
      Extra(db),
      Keyword(db),
      Person(db),
      PersonCateg(db),
      Picture(db),
      PictureChapter(db),
      PlayLine(db),
      PopDay(db),
      Role(db),
      Site(db),
      SystemConfig(db),
      Tag(db),
      TagRelation(db),
      Template(db),
      Token(db),
      TypeRelation(db),
      Types(db),
      Video(db),
      VideoArea(db),
      VideoOption(db),
      VideoPerson(db),
      VideoKw(db),
      PersonKw(db),
      PictureKw(db),
      ArticleKw(db) {}

// Points each descriptor of a copied set at db. One left out would keep the prototype's empty
// handle, whatever handle the root was opened on. This runs before the set is shared, because
// later holders see it as const.
void QueryTables::Rebind(Handle db) {
  Admin.Rebind(db);
  AdminLoginRecord.Rebind(db);
  AdvPosition.Rebind(db);
  AdvPositionBind.Rebind(db);
  Advertising.Rebind(db);
  AdvertisingLibrary.Rebind(db);
  Album.Rebind(db);
  AlbumCollection.Rebind(db);
  Article.Rebind(db);
  ArticleChapter.Rebind(db);
  BackInfo.Rebind(db);
  BackTable.Rebind(db);
  Categ.Rebind(db);
  Collect.Rebind(db);
  CollectDetail.Rebind(db);
  CollectLog.Rebind(db);
  CollectTask.Rebind(db);
  Extra.Rebind(db);
  Keyword.Rebind(db);
  Person.Rebind(db);
  PersonCateg.Rebind(db);
  Picture.Rebind(db);
  PictureChapter.Rebind(db);
  PlayLine.Rebind(db);
  PopDay.Rebind(db);
  Role.Rebind(db);
  Site.Rebind(db);
  SystemConfig.Rebind(db);
  Tag.Rebind(db);
  TagRelation.Rebind(db);
  Template.Rebind(db);
  Token.Rebind(db);
  TypeRelation.Rebind(db);
  Types.Rebind(db);
  Video.Rebind(db);
  VideoArea.Rebind(db);
  VideoOption.Rebind(db);
  VideoPerson.Rebind(db);
  VideoKw.Rebind(db);
  PersonKw.Rebind(db);
  PictureKw.Rebind(db);
  ArticleKw.Rebind(db);
}

namespace {

// Every descriptor built once; a set for a handle is a copy moved onto that handle.
const QueryTables& Prototype() {
  // The first caller builds the set, and threads arriving meanwhile wait until it is complete. It
  // is only ever copied, so its empty handle does no harm.
  static const QueryTables proto(Handle{});
  return proto;
}

// Looks for a set this thread already keeps for the handle, and makes one if there is none. The
// store is thread-local and needs no lock; two threads on one handle hold a set each.
std::shared_ptr<const QueryTables> TablesOver(Handle db) {
  auto make = [db] {
    auto t = std::make_shared<QueryTables>(Prototype());
    t->Rebind(db);
    return std::shared_ptr<const QueryTables>(std::move(t));
  };
  // A transaction lives for one call: its roots are not worth keeping.
  if (!db || db->InTx()) return make();
  // The shared handles live as long as the process. A set only holds the handle's address, so
  // one kept for an address that a later handle reuses is still right for that handle.
  struct Kept {
    const db::Executor* exec = nullptr;
    std::shared_ptr<const QueryTables> tables;
  };
  constexpr size_t kKept = 8;
  thread_local Kept kept[kKept];
  thread_local size_t next = 0;
  for (const Kept& k : kept) {
    if (k.tables && k.exec == db.get()) return k.tables;
  }
  // Slots are filled in turn: the ninth distinct handle lands on 8 % 8 = 0 and replaces the first.
  // Roots still using the replaced set are unaffected, since they hold it through their own
  // shared_ptr.
  Kept& slot = kept[next++ % kKept];
  slot = Kept{db.get(), make()};
  return slot.tables;
}

}  // namespace

// The public references are initialised from tables_ in declaration order, so tables_ has to stay
// above them in the class; otherwise they would read a pointer that is not yet set.
Query::Query(Handle db) : db_(db), tables_(TablesOver(db)) {}

// The descriptors refer to the copied set, which the copy shares.
Query::Query(const Query& other) : db_(other.db_), keep_(other.keep_), tables_(other.tables_) {}

// The braces fill QueryCtx by position, so this list must follow the order of its fields. The four
// Kw descriptors have no field there and are reached through the root itself.
QueryCtx Query::WithContext(const Ctx& ctx) const {
  return QueryCtx{Admin.WithContext(ctx),
                  AdminLoginRecord.WithContext(ctx),
                  AdvPosition.WithContext(ctx),
                  AdvPositionBind.WithContext(ctx),
                  Advertising.WithContext(ctx),
                  AdvertisingLibrary.WithContext(ctx),
                  Album.WithContext(ctx),
                  AlbumCollection.WithContext(ctx),
                  Article.WithContext(ctx),
                  ArticleChapter.WithContext(ctx),
                  BackInfo.WithContext(ctx),
                  BackTable.WithContext(ctx),
                  Categ.WithContext(ctx),
                  Collect.WithContext(ctx),
                  CollectDetail.WithContext(ctx),
                  CollectLog.WithContext(ctx),
                  CollectTask.WithContext(ctx),
                  Extra.WithContext(ctx),
                  Keyword.WithContext(ctx),
                  Person.WithContext(ctx),
                  PersonCateg.WithContext(ctx),
                  Picture.WithContext(ctx),
                  PictureChapter.WithContext(ctx),
                  PlayLine.WithContext(ctx),
                  PopDay.WithContext(ctx),
                  Role.WithContext(ctx),
                  Site.WithContext(ctx),
                  SystemConfig.WithContext(ctx),
                  Tag.WithContext(ctx),
                  TagRelation.WithContext(ctx),
                  Template.WithContext(ctx),
                  Token.WithContext(ctx),
                  TypeRelation.WithContext(ctx),
                  Types.WithContext(ctx),
                  Video.WithContext(ctx),
                  VideoArea.WithContext(ctx),
                  VideoOption.WithContext(ctx),
                  VideoPerson.WithContext(ctx)};
}

// Goes through TablesOver again, so a transaction's handle gets a fresh set. keep_ is not carried
// over: the clone made in Transaction lives only during a call on this root.
Query Query::Clone(Handle db) const {
  return Query(db);
}

// An empty handle is refused before anything runs. The root passed to fn is a temporary that ends
// when fn returns, so fn must not keep a reference to it.
Error Query::Transaction(const std::function<Error(const Query& tx)>& fn) const {
  if (!db_) return Error::Plain("no database handle");
  // The transaction carries no request context of its own; each statement carries the context
  // its query object was bound to.
  return db_->Transaction(Ctx::Background(),
                          [&](db::Executor& tx) -> Error { return fn(Clone(Handle(tx))); });
}

Query Use(db::Executor& handle) {
  return Query(Handle(handle));
}

// The pointer must not be null, because it is dereferenced before it is stored. Copies of the root
// carry keep_ along and so extend the handle's life too.
Query Use(std::shared_ptr<db::Executor> handle) {
  Query q{Handle(*handle)};
  q.keep_ = std::move(handle);
  return q;
}

}  // namespace lr::query
