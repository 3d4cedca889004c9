// The atlas and article messages mapped by name: every field a form sends comes back under the
// same name in the detail, every column of a list row is written, and the list filters are read.
#include "internal/service/chaptered_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lumenreel/v1/content/article/article.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"

namespace lr::service {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
namespace v1 = ::api::duvevi_vovi::v1;

// One content kind under test, with an empty instance of each message it uses. They are held as
// base Message pointers so that the same test body can drive both kinds through reflection.
struct Module {
  // Supplies the names that differ between the kinds: module is the prefix of several field names,
  // chapter_text the name of a chapter's text field.
  ChapteredWire wire;
  std::shared_ptr<Message> form;  // an update request
  std::shared_ptr<Message> detail;
  std::shared_ptr<Message> list;
  std::shared_ptr<Message> query;
};

// Makes new messages on each call, so what one test fills in is not seen by another.
std::vector<Module> Modules() {
  namespace a = v1::content::article;
  namespace p = v1::content::picture;
  return {
      {kPictureWire, std::make_shared<p::UpdatePictureReq>(),
       std::make_shared<p::PictureDetailRes>(), std::make_shared<p::PictureListRes>(),
       std::make_shared<p::PictureListReq>()},
      {kArticleWire, std::make_shared<a::UpdateArticleReq>(),
       std::make_shared<a::ArticleDetailRes>(), std::make_shared<a::ArticleListRes>(),
       std::make_shared<a::ArticleListReq>()},
  };
}

// Picks out the fields the detail comparison leaves aside.
bool IsPop(const FieldDescriptor* f) {
  return f->name().find("_pop_") != std::string::npos;
}

// Every singular scalar field set to a value of its own: its number, or its name.
void FillScalars(Message* m) {
  const auto* d = m->GetDescriptor();
  const auto* r = m->GetReflection();
  for (int i = 0; i < d->field_count(); ++i) {
    const FieldDescriptor* f = d->field(i);
    if (f->is_repeated()) continue;
    // Field numbers are unique within a message and start at 1, so each integer gets a distinct
    // non-zero value and a mix-up of two fields shows. Types other than int32, int64 and string
    // keep their defaults.
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) r->SetInt32(m, f, f->number());
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT64) r->SetInt64(m, f, f->number());
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING) r->SetString(m, f, f->name());
  }
}

// Both integer widths become plain decimal text, so a field that is int32 in one message and int64
// in another still compares equal.
std::string TextOf(const Message& m, const FieldDescriptor* f) {
  const auto* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(r->GetInt32(m, f));
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(r->GetInt64(m, f));
    case FieldDescriptor::CPPTYPE_STRING:
      return r->GetString(m, f);
    default:
      return "?";
  }
}

// Takes a filled request through ChapteredFormOf, moves the result into a view by hand, writes
// that with WriteChapteredDetail and compares the two messages field by field.
TEST(ChapteredFieldsTest, AFormComesBackInTheDetailUnderTheSameNames) {
  for (const Module& mod : Modules()) {
    SCOPED_TRACE(std::string(mod.wire.module));
    Message& req = *mod.form;
    FillScalars(&req);
    const std::string own(mod.wire.module);
    const auto* rd = req.GetDescriptor();
    for (const std::string& list : {own + "_tags", std::string("chapters")}) {
      // FillScalars skips repeated fields, so one tag and one chapter are added here and filled as
      // messages of their own.
      FillScalars(req.GetReflection()->AddMessage(&req, rd->FindFieldByName(list)));
    }
    // The two id lists get different values, so reading one in place of the other fails below.
    req.GetReflection()->AddInt64(&req, rd->FindFieldByName(own + "_album_ids"), 7);
    req.GetReflection()->AddInt64(&req, rd->FindFieldByName("type_ids"), 8);

    const biz::ChapteredForm form = ChapteredFormOf(req, mod.wire);
    EXPECT_EQ(form.album_ids, std::vector<int64_t>{7});
    EXPECT_EQ(form.type_ids, std::vector<int64_t>{8});
    // The size is asserted, not just expected, because the next line indexes the first element.
    ASSERT_EQ(form.tags.size(), 1u);
    EXPECT_EQ(form.tags[0].tag_name, "tag_name");
    ASSERT_EQ(form.chapters.size(), 1u);
    // A filled string holds its own field's name, so chapter_text serves as both the field to read
    // and the value expected from it.
    EXPECT_EQ(form.chapters[0].text, mod.wire.chapter_text);
    EXPECT_EQ(form.chapters[0].chapter_name, "chapter_name");

    // Stands in for saving and loading: only the item, the chapters and the tag's id and name are
    // carried over, so the detail can show nothing else from the form.
    biz::ChapteredView view;
    view.detail.item = form.item;
    view.detail.chapters = form.chapters;
    model::TagRelation tag;
    tag.tag_id = form.tags[0].tag_id;
    tag.tag_name = form.tags[0].tag_name;
    view.tags.push_back(tag);
    Message& res = *mod.detail;
    WriteChapteredDetail(view, mod.wire, &res);

    int compared = 0;
    for (int i = 0; i < rd->field_count(); ++i) {
      const FieldDescriptor* f = rd->field(i);
      // Repeated fields are checked separately after the loop; the _pop_ fields and the module's
      // own id are not compared.
      if (f->is_repeated() || IsPop(f) || f->name() == own + "_id") continue;
      // A field descriptor belongs to one message type, so the detail's counterpart has to be
      // looked up by name before reflection can read it.
      const FieldDescriptor* shown = res.GetDescriptor()->FindFieldByName(f->name());
      ASSERT_NE(shown, nullptr) << f->name() << " is sent but never shown";
      EXPECT_EQ(TextOf(res, shown), TextOf(req, f)) << f->name();
      ++compared;
    }
    // Keeps the loop from passing with little compared, should the skip conditions come to match
    // too many fields.
    EXPECT_GE(compared, 14);
    const FieldDescriptor* chapters = res.GetDescriptor()->FindFieldByName("chapters");
    ASSERT_EQ(res.GetReflection()->FieldSize(res, chapters), 1);
    const Message& c = res.GetReflection()->GetRepeatedMessage(res, chapters, 0);
    EXPECT_EQ(TextOf(c, c.GetDescriptor()->FindFieldByName(std::string(mod.wire.chapter_text))),
              mod.wire.chapter_text);
    const FieldDescriptor* tags = res.GetDescriptor()->FindFieldByName(own + "_tags");
    EXPECT_EQ(res.GetReflection()->FieldSize(res, tags), 1);
  }
}

// Gives each item member set here a non-default value, then walks the row's descriptor, so a
// column added to the contract is checked without being named here. It fails until the writer
// fills it and, if it needs a new member, until that is set here too.
TEST(ChapteredFieldsTest, EveryColumnOfAListRowIsWritten) {
  for (const Module& mod : Modules()) {
    SCOPED_TRACE(std::string(mod.wire.module));
    biz::ChapteredPage page;
    biz::ChapteredItem item;
    item.id = 1;
    item.name = "n";
    item.cover_vertical = "c";
    item.cover_vertical_type = 2;
    item.categ_id = 3;
    item.categ_name = "cn";
    item.subcateg_id = 4;
    item.subcateg_name = "sn";
    item.price = 5;
    item.price_type = 6;
    item.chapter_count = 7;
    item.picture_count = 8;
    item.popularity = 9;
    item.updated_at = 10;
    item.status = 11;
    page.list.items.push_back(item);
    page.list.total = 12;
    model::AlbumCollection album;
    album.album_id = 13;
    album.album_name = "an";
    // One entry with one album, to go with the single item; the repeated columns are expected to
    // hold exactly that one element.
    page.albums.push_back({album});
    Message& res = *mod.list;
    WriteChapteredList(page, mod.wire, &res);

    const auto* rows = res.GetDescriptor()->FindFieldByName(std::string(mod.wire.module) + "s");
    ASSERT_EQ(res.GetReflection()->FieldSize(res, rows), 1);
    const Message& row = res.GetReflection()->GetRepeatedMessage(res, rows, 0);
    const auto* d = row.GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
      const FieldDescriptor* f = d->field(i);
      if (f->is_repeated()) {
        EXPECT_EQ(row.GetReflection()->FieldSize(row, f), 1) << f->name();
      } else {
        // An unwritten string reads as empty and an unwritten integer as 0. This shows that a
        // column was written, not that it got the right value.
        EXPECT_NE(TextOf(row, f), f->cpp_type() == FieldDescriptor::CPPTYPE_STRING ? "" : "0")
            << f->name() << " is never written";
      }
    }
    EXPECT_EQ(TextOf(res, res.GetDescriptor()->FindFieldByName("total")), "12");
  }
}

// The numbers expected below are field numbers of the list request, since FillScalars stores each
// integer field's own number: status reads 2 because it is field 2. One set of expectations serves
// both kinds, so their requests must number these fields alike, and renumbering one means changing
// this test.
TEST(ChapteredFieldsTest, TheListRequestBecomesTheQuery) {
  for (const Module& mod : Modules()) {
    SCOPED_TRACE(std::string(mod.wire.module));
    Message& req = *mod.query;
    FillScalars(&req);
    const biz::ChapteredQuery q = ChapteredQueryOf(req, mod.wire);
    const std::string own(mod.wire.module);
    EXPECT_EQ(q.item_id, 7);  // "<module>_id"
    // Strings carry their field's name instead, so this shows that the keyword was read from the
    // field with the module's prefix.
    EXPECT_EQ(q.keyword, own + "_keyword");
    EXPECT_EQ(q.status, 2);
    EXPECT_EQ(q.categ_id, 3);
    EXPECT_EQ(q.subcateg_id, 4);
    EXPECT_EQ(q.price_type, 5);
    EXPECT_EQ(q.publish_state, 6);
    EXPECT_EQ(q.site_id, 9);
    EXPECT_EQ(q.offset, 10);
    EXPECT_EQ(q.limit, 11);
    EXPECT_EQ(q.sort, "sort");
    EXPECT_EQ(q.order, "order");
  }
}

}  // namespace
}  // namespace lr::service
