/*
 * Copies between protobuf messages and the chaptered use case's structs by field name, through
 * reflection, so one set of tables serves any module whose messages follow the naming. A table
 * ties names to struct members, Bind reduces it to the fields a message type declares, and Read or
 * Write walks the result. Requests become a query or a form; a page or a view becomes a reply. A
 * column the message does not declare is skipped silently, so a renamed field shows up as a
 * missing value, not an error.
 */
#include "internal/service/chaptered_fields.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <google/protobuf/reflection.h>

#include "internal/service/popularity_fields.h"

namespace lr::service {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// A record's member under its message name: "<module>_<name>" for the module's own fields, the
// name alone for the shared ones.
template <class Rec>
struct Column {
  // True puts the module before the name: with a module of "article", an own "price" is looked up
  // as article_price, while a shared "file_type" is looked up as it stands.
  bool own;
  std::string_view name;
  // The member types a column may have. Another type needs an alternative here and matching
  // support in Set and Get.
  std::variant<int64_t Rec::*, int32_t Rec::*, std::string Rec::*> member;
};

constexpr bool kOwn = true;
constexpr bool kShared = false;

using Item = biz::ChapteredItem;
using Query = biz::ChapteredQuery;

// What a form sends and a detail shows.
const Column<Item> kItemColumns[] = {
    {kOwn, "name", &Item::name},
    {kOwn, "categ_id", &Item::categ_id},
    {kOwn, "subcateg_id", &Item::subcateg_id},
    {kShared, "publish_state", &Item::publish_status},
    {kOwn, "price", &Item::price},
    {kOwn, "price_type", &Item::price_type},
    {kOwn, "author", &Item::author},
    {kOwn, "status", &Item::status},
    {kOwn, "introduction", &Item::introduction},
    {kOwn, "cover_vertical", &Item::cover_vertical},
    {kOwn, "cover_vertical_type", &Item::cover_vertical_type},
    {kOwn, "cover_horizontal", &Item::cover_horizontal},
    {kOwn, "cover_horizontal_type", &Item::cover_horizontal_type},
    {kShared, "file_type", &Item::file_type},
    {kOwn, "keyword", &Item::keywords},
};

// What only a detail shows besides.
const Column<Item> kShownColumns[] = {
    {kOwn, "id", &Item::id},
    {kOwn, "categ_name", &Item::categ_name},
    {kOwn, "subcateg_name", &Item::subcateg_name},
};

// A list row: the vertical cover stands for the item.
const Column<Item> kRowColumns[] = {
    {kOwn, "id", &Item::id},
    {kOwn, "name", &Item::name},
    {kOwn, "cover", &Item::cover_vertical},
    {kOwn, "cover_type", &Item::cover_vertical_type},
    {kOwn, "categ_id", &Item::categ_id},
    {kOwn, "categ_name", &Item::categ_name},
    {kOwn, "subcateg_id", &Item::subcateg_id},
    {kOwn, "subcateg_name", &Item::subcateg_name},
    {kOwn, "price", &Item::price},
    {kOwn, "price_type", &Item::price_type},
    {kOwn, "chapter_count", &Item::chapter_count},
    {kOwn, "count", &Item::picture_count},
    {kOwn, "popularity", &Item::popularity},
    {kShared, "updated_at", &Item::updated_at},
    {kOwn, "status", &Item::status},
};

// The filters are shared names here although forms and rows prefix them: a category is categ_id in
// a query but article_categ_id in an article form. Only the item id and the keyword carry the
// module.
const Column<Query> kQueryColumns[] = {
    {kShared, "status", &Query::status},
    {kShared, "categ_id", &Query::categ_id},
    {kShared, "subcateg_id", &Query::subcateg_id},
    {kShared, "price_type", &Query::price_type},
    {kShared, "publish_state", &Query::publish_state},
    {kOwn, "id", &Query::item_id},
    {kOwn, "keyword", &Query::keyword},
    {kShared, "site_id", &Query::site_id},
    {kShared, "offset", &Query::offset},
    {kShared, "limit", &Query::limit},
    {kShared, "sort", &Query::sort},
    {kShared, "order", &Query::order},
};

// Joins with one underscore, so "article" and "album_ids" give article_album_ids. It also builds
// link names, such as tag_id from the kind "tag".
std::string Own(std::string_view module, std::string_view name) {
  std::string full(module);
  full += '_';
  full += name;
  return full;
}

// Null when the type declares no such field; callers test for it or pass it to something that
// does.
const FieldDescriptor* FieldOf(const Descriptor* d, std::string_view name) {
  return d->FindFieldByName(std::string(name));
}

// Protobuf reflection aborts on a call that does not match the field's type, so the type is tested
// first and other kinds of field are left alone. The field must be singular, and a value meant for
// an int32 field must fit in 32 bits.
void Set(Message* m, const FieldDescriptor* f, int64_t v) {
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
    m->GetReflection()->SetInt32(m, f, static_cast<int32_t>(v));
  } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    m->GetReflection()->SetInt64(m, f, v);
  }
}

// Overload resolution brings string members here and both integer widths to the function above.
void Set(Message* m, const FieldDescriptor* f, const std::string& v) {
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING) m->GetReflection()->SetString(m, f, v);
}

// T is the member's type, while the field's type is known only at run time. Either integer width
// can fill the other, but a text and number mismatch leaves *out as it was. The constexpr branch
// keeps the integer casts from being compiled for strings.
template <class T>
void Get(const Message& m, const FieldDescriptor* f, T* out) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING) *out = m.GetReflection()->GetString(m, f);
  } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
    *out = static_cast<T>(m.GetReflection()->GetInt32(m, f));
  } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    *out = static_cast<T>(m.GetReflection()->GetInt64(m, f));
  }
}

// Scalar fields of a message found by name; a missing one is passed over.
void SetNamed(Message* m, std::string_view name, const auto& v) {
  // Looks the name up on every call, which suits a few fields; whole rows go through Bind and
  // Write.
  if (const FieldDescriptor* f = FieldOf(m->GetDescriptor(), name)) Set(m, f, v);
}

// Returns 0 or an empty string when the field is missing or of another kind, so a caller cannot
// tell that from a field sent with that value.
template <class T>
T GetNamed(const Message& m, std::string_view name) {
  T out{};
  if (const FieldDescriptor* f = FieldOf(m.GetDescriptor(), name)) Get(m, f, &out);
  return out;
}

// The columns a message type declares, looked up once for a whole page.
template <class Rec>
struct Bound {
  // Neither null nor repeated, because Bind leaves such columns out.
  const FieldDescriptor* field;
  decltype(Column<Rec>::member) member;
};

// Repeated fields are dropped because Set and Get use the singular reflection calls. A descriptor
// belongs to one message type, so the result may be used only with messages of type d. If d
// declares just two of the columns, the result has two entries, in table order.
template <class Rec>
std::vector<Bound<Rec>> Bind(const Descriptor* d, std::string_view module,
                             std::span<const Column<Rec>> columns) {
  std::vector<Bound<Rec>> out;
  for (const Column<Rec>& c : columns) {
    const FieldDescriptor* f = c.own ? FieldOf(d, Own(module, c.name)) : FieldOf(d, c.name);
    if (f != nullptr && !f->is_repeated()) out.push_back({f, c.member});
  }
  return out;
}

// The visitor is compiled once for each member type, so rec.*member has its exact type and selects
// the right Set.
template <class Rec>
void Write(const Rec& rec, const std::vector<Bound<Rec>>& columns, Message* m) {
  for (const Bound<Rec>& b : columns) {
    std::visit([&](auto member) { Set(m, b.field, rec.*member); }, b.member);
  }
}

// Members without a bound column keep what rec already held; the callers here pass a freshly made
// struct.
template <class Rec>
void Read(const Message& m, const std::vector<Bound<Rec>>& columns, Rec* rec) {
  for (const Bound<Rec>& b : columns) {
    std::visit([&](auto member) { Get(m, b.field, &(rec->*member)); }, b.member);
  }
}

// Binds anew on each call, which is fine for one message; for many rows, bind once and call Write.
// Callers spell out Rec because a table array does not deduce as a span.
template <class Rec>
void WriteColumns(const Rec& rec, std::string_view module, std::span<const Column<Rec>> columns,
                  Message* m) {
  Write(rec, Bind(m->GetDescriptor(), module, columns), m);
}

template <class Rec>
void ReadColumns(const Message& m, std::string_view module, std::span<const Column<Rec>> columns,
                 Rec* rec) {
  Read(m, Bind(m.GetDescriptor(), module, columns), rec);
}

// The repeated field of that name (nullptr where the message has none).
const FieldDescriptor* ListOf(const Message& m, std::string_view name) {
  const FieldDescriptor* f = FieldOf(m.GetDescriptor(), name);
  return f != nullptr && f->is_repeated() ? f : nullptr;
}

// The named field must hold int64 values, since the typed reference does not convert. Order and
// duplicates are kept, and an undeclared field gives the same empty vector as an empty one.
std::vector<int64_t> Ids(const Message& m, std::string_view name) {
  std::vector<int64_t> out;
  if (const FieldDescriptor* f = ListOf(m, name)) {
    for (int64_t id : m.GetReflection()->GetRepeatedFieldRef<int64_t>(m, f)) out.push_back(id);
  }
  return out;
}

// Each element of a repeated message field.
void EachOf(const Message& m, std::string_view name, const auto& fn) {
  // Calls fn in element order with a reference into m, valid only while m is. The field must hold
  // messages.
  const FieldDescriptor* f = ListOf(m, name);
  if (f == nullptr) return;
  const auto* r = m.GetReflection();
  for (int i = 0; i < r->FieldSize(m, f); ++i) fn(r->GetRepeatedMessage(m, f, i));
}

// The parent message owns the new element; the pointer is only for filling it.
Message* Added(Message* m, const FieldDescriptor* list) {
  return m->GetReflection()->AddMessage(m, list);
}

// Links as "<kind>_id" and "<kind>_name" elements of a repeated field (none where it is null).
template <class Link>
void WriteLinks(const std::vector<Link>& links, int64_t Link::*id, std::string Link::*name,
                std::string_view kind, Message* m, const FieldDescriptor* list) {
  // Lets callers pass ListOf's answer straight in, even when the reply type has no such list.
  if (list == nullptr) return;
  for (const Link& link : links) {
    Message* e = Added(m, list);
    SetNamed(e, Own(kind, "id"), link.*id);
    SetNamed(e, Own(kind, "name"), link.*name);
  }
}

// Takes the field rather than its name, so that a page can look it up once and reuse it for its
// rows.
void WriteAlbums(const std::vector<model::AlbumCollection>& links, Message* m,
                 const FieldDescriptor* list) {
  WriteLinks(links, &model::AlbumCollection::album_id, &model::AlbumCollection::album_name, "album",
             m, list);
}

}  // namespace

biz::ChapteredQuery ChapteredQueryOf(const Message& req, const ChapteredWire& w) {
  biz::ChapteredQuery query;
  ReadColumns<Query>(req, w.module, kQueryColumns, &query);
  return query;
}

biz::ChapteredForm ChapteredFormOf(const Message& req, const ChapteredWire& w) {
  biz::ChapteredForm form;
  ReadColumns<Item>(req, w.module, kItemColumns, &form.item);
  // The popularity fields lie outside the form's column table and have their own reader here and
  // writer in WriteChapteredDetail.
  ReadPopForm(req, w.module, &form.extra, &form.pop_add_star);
  // The album ids carry the module prefix but the type ids do not: article_album_ids beside
  // type_ids.
  form.album_ids = Ids(req, Own(w.module, "album_ids"));
  form.type_ids = Ids(req, "type_ids");
  EachOf(req, Own(w.module, "tags"), [&](const Message& t) {
    form.tags.push_back({GetNamed<int64_t>(t, "tag_id"), GetNamed<std::string>(t, "tag_name")});
  });
  // The values fill a chapter by position: text, number, name. Text and name are both strings, so
  // swapping the two would still compile. The text's field name comes from w, while the other two
  // are fixed.
  EachOf(req, "chapters", [&](const Message& c) {
    form.chapters.push_back({GetNamed<std::string>(c, w.chapter_text),
                             GetNamed<int64_t>(c, "chapter_no"),
                             GetNamed<std::string>(c, "chapter_name")});
  });
  return form;
}

void WriteChapteredList(const biz::ChapteredPage& page, const ChapteredWire& w, Message* res) {
  // The rows' field is the module's name with an s, "articles" for "article". The reply must
  // declare it as a list of messages, because its row type is read straight away.
  const FieldDescriptor* rows = ListOf(*res, std::string(w.module) + "s");
  const Descriptor* row_type = rows->message_type();
  // Bound from the row type before any row exists: 50 rows need one lookup of the 15 column names
  // instead of 750 lookups.
  const std::vector<Bound<Item>> columns = Bind<Item>(row_type, w.module, kRowColumns);
  const FieldDescriptor* albums = FieldOf(row_type, Own(w.module, "album"));
  // The two vectors run in parallel, so albums[i] belongs to items[i]. An item in no album still
  // needs an empty entry, or later rows would get the wrong albums.
  for (size_t i = 0; i < page.list.items.size(); ++i) {
    Message* row = Added(res, rows);
    Write(page.list.items[i], columns, row);
    WriteAlbums(page.albums[i], row, albums);
  }
  // Written even for an empty page, from the page's own total rather than the number of rows.
  SetNamed(res, "total", page.list.total);
}

void WriteChapteredDetail(const biz::ChapteredView& view, const ChapteredWire& w, Message* res) {
  const biz::ChapteredItem& item = view.detail.item;
  // Both tables write to the same message. They have no name in common, so neither overwrites the
  // other and their order is free.
  WriteColumns<Item>(item, w.module, kShownColumns, res);
  WriteColumns<Item>(item, w.module, kItemColumns, res);
  WriteAlbums(view.albums, res, ListOf(*res, Own(w.module, "album")));
  WriteLinks(view.tags, &model::TagRelation::tag_id, &model::TagRelation::tag_name, "tag", res,
             ListOf(*res, Own(w.module, "tags")));
  WritePopDetail(view.detail.extra, view.pop, w.module, res);
  // A reply type without a chapters list gets none, and the rest of the detail is still written.
  if (const FieldDescriptor* chapters = ListOf(*res, "chapters")) {
    for (const auto& c : view.detail.chapters) {
      Message* chapter = Added(res, chapters);
      // Uses the same w.chapter_text name that ChapteredFormOf reads, so a chapter's text has one
      // field name in both directions.
      SetNamed(chapter, w.chapter_text, c.text);
      SetNamed(chapter, "chapter_no", c.chapter_no);
      SetNamed(chapter, "chapter_name", c.chapter_name);
    }
  }
  // The reply prefixes its type list, as in article_types, although the form sends plain type_ids.
  WriteLinks(view.types, &model::TypeRelation::type_id, &model::TypeRelation::type_name, "type",
             res, ListOf(*res, Own(w.module, "types")));
}

}  // namespace lr::service
