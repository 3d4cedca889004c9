// The content modules' messages name the same fields with the module's own prefix
// ("picture_name", "article_name", "video_name"). LR_MODULE_FIELDS(P) gives a module's traits one
// getter and one setter per such field, so the code the modules share reads M::name(req) and
// M::set_name(&res, v) whatever the prefix. Only the accessors a module's messages have are ever
// instantiated.
#pragma once

#include <utility>

// The prefix and the field are pasted into the message's getter name: with P = picture and f =
// name this defines name(r), which returns r.picture_name(). decltype(auto) keeps the getter's
// exact return type, so a getter that returns a reference is passed on without a copy.
#define LR_MODULE_GET(P, f)             \
  template <class R>                    \
  static decltype(auto) f(const R& r) { \
    return r.P##_##f();                 \
  }
// V&& with std::forward hands the value on as it came: a temporary or moved string reaches the
// setter as an rvalue, a named one as an lvalue and stays intact for the caller.
#define LR_MODULE_SET(P, f)               \
  template <class R, class V>             \
  static void set_##f(R* r, V&& v) {      \
    r->set_##P##_##f(std::forward<V>(v)); \
  }
// For repeated message fields: the call appends an element and returns a pointer for the caller to
// fill in, while r keeps ownership. auto* makes an accessor that returns no pointer fail to
// compile.
#define LR_MODULE_ADD(P, f)    \
  template <class R>           \
  static auto* add_##f(R* r) { \
    return r->add_##P##_##f(); \
  }
// The pair for a singular field. The parts expand to whole function definitions, so uses of these
// macros take no semicolon.
#define LR_MODULE_FIELD(P, f) LR_MODULE_GET(P, f) LR_MODULE_SET(P, f)

// To be expanded inside a traits class, since the accessors are static member templates. Repeated
// fields have no plain setter and so use GET or ADD: album_ids is only read, tags is read and
// appended to, album and types are only appended to. set_album_count and set_type_count are
// written out because the prefix stands in the middle of the name: with P = video, set_album_count
// calls set_album_video_count. A new field needs its line to end in a backslash, or the macro
// stops there.
#define LR_MODULE_FIELDS(P)                 \
  LR_MODULE_FIELD(P, id)                    \
  LR_MODULE_FIELD(P, name)                  \
  LR_MODULE_FIELD(P, keyword)               \
  LR_MODULE_FIELD(P, cover)                 \
  LR_MODULE_FIELD(P, cover_type)            \
  LR_MODULE_FIELD(P, categ_id)              \
  LR_MODULE_FIELD(P, categ_name)            \
  LR_MODULE_FIELD(P, subcateg_id)           \
  LR_MODULE_FIELD(P, subcateg_name)         \
  LR_MODULE_GET(P, album_ids)               \
  LR_MODULE_FIELD(P, author)                \
  LR_MODULE_FIELD(P, introduction)          \
  LR_MODULE_FIELD(P, cover_horizontal)      \
  LR_MODULE_FIELD(P, cover_horizontal_type) \
  LR_MODULE_FIELD(P, cover_vertical)        \
  LR_MODULE_FIELD(P, cover_vertical_type)   \
  LR_MODULE_FIELD(P, status)                \
  LR_MODULE_GET(P, tags)                    \
  LR_MODULE_ADD(P, tags)                    \
  LR_MODULE_ADD(P, album)                   \
  LR_MODULE_ADD(P, types)                   \
  LR_MODULE_FIELD(P, price)                 \
  LR_MODULE_FIELD(P, price_type)            \
  LR_MODULE_FIELD(P, chapter_count)         \
  LR_MODULE_FIELD(P, popularity)            \
  LR_MODULE_FIELD(P, order)                 \
  LR_MODULE_FIELD(P, pop_compensated)       \
  LR_MODULE_FIELD(P, pop_add_star)          \
  LR_MODULE_FIELD(P, pop_add_total)         \
  LR_MODULE_FIELD(P, pop_add_day)           \
  LR_MODULE_FIELD(P, pop_add_week)          \
  LR_MODULE_FIELD(P, pop_add_month)         \
  LR_MODULE_FIELD(P, pop_add_people_count)  \
  LR_MODULE_FIELD(P, pop_add_view)          \
  LR_MODULE_FIELD(P, pop_add_like)          \
  LR_MODULE_FIELD(P, pop_add_collection)    \
  LR_MODULE_FIELD(P, pop_add_share_count)   \
  LR_MODULE_FIELD(P, pop_star)              \
  LR_MODULE_FIELD(P, pop_total)             \
  LR_MODULE_FIELD(P, pop_day)               \
  LR_MODULE_FIELD(P, pop_week)              \
  LR_MODULE_FIELD(P, pop_month)             \
  LR_MODULE_FIELD(P, pop_people_count)      \
  LR_MODULE_FIELD(P, pop_view)              \
  LR_MODULE_FIELD(P, pop_like)              \
  LR_MODULE_FIELD(P, pop_collection)        \
  LR_MODULE_FIELD(P, pop_share_count)       \
  template <class R, class V>               \
  static void set_count(R* r, V v) {        \
    r->set_##P##_count(v);                  \
  }                                         \
  template <class R, class V>               \
  static void set_album_count(R* r, V v) {  \
    r->set_album_##P##_count(v);            \
  }                                         \
  template <class R, class V>               \
  static void set_type_count(R* r, V v) {   \
    r->set_type_##P##_count(v);             \
  }
