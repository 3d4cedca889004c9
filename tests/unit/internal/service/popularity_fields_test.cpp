// The popularity fields of the five content modules, mapped by name: every "<module>_pop_…"
// field a detail reply declares is written, and every one a form declares is read into the
// record and comes back under the same name in the detail.
#include "internal/service/popularity_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lumenreel/v1/content/article/article.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"
#include "lumenreel/v1/content/video/video_person.pb.h"
#include "lumenreel/v1/content/video/video_role.pb.h"
#include "lumenreel/v1/content/video/video_video.pb.h"

namespace lr::service {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
namespace v1 = ::api::duvevi_vovi::v1;

// One content module under test: its field prefix, an empty form and an empty detail reply. The
// two messages are const and act only as prototypes, so a test calls New() on them for a message
// it may write to. has_score picks the modules whose score field is looked up and whose form is
// read with a score pointer.
struct Module {
  const char* prefix;
  std::shared_ptr<const Message> form;    // an add request
  std::shared_ptr<const Message> detail;  // the detail reply
  bool has_score;
};

std::vector<Module> Modules() {
  return {
      {"video", std::make_shared<v1::content::video::AddVideoReq>(),
       std::make_shared<v1::content::video::VideoDetailRes>(), true},
      {"picture", std::make_shared<v1::content::picture::AddPictureReq>(),
       std::make_shared<v1::content::picture::PictureDetailRes>(), false},
      {"article", std::make_shared<v1::content::article::AddArticleReq>(),
       std::make_shared<v1::content::article::ArticleDetailRes>(), false},
      {"person", std::make_shared<v1::content::video::person::AddPersonReq>(),
       std::make_shared<v1::content::video::person::PersonDetailRes>(), false},
      {"role", std::make_shared<v1::content::video::role::AddRoleReq>(),
       std::make_shared<v1::content::video::role::RoleDetailRes>(), false},
  };
}

// Collects the matching fields from the descriptor in declaration order, so a field newly added to
// a message is tested with no edit here. The pointers belong to the descriptor and not to the
// message passed in.
std::vector<const FieldDescriptor*> PopFields(const Message& m, const std::string& prefix) {
  std::vector<const FieldDescriptor*> out;
  const auto* d = m.GetDescriptor();
  for (int i = 0; i < d->field_count(); ++i) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: for "video", "video_pop_star" is taken and "my_video_pop_star" is not.
    if (d->field(i)->name().rfind(prefix + "_pop_", 0) == 0) out.push_back(d->field(i));
  }
  return out;
}

// Reads a field as a double so that one comparison serves all three number types. An int64 stays
// exact up to 2^53, far above the values used here.
double NumberOf(const Message& m, const FieldDescriptor* f) {
  const auto* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return r->GetInt32(m, f);
    case FieldDescriptor::CPPTYPE_INT64:
      return static_cast<double>(r->GetInt64(m, f));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return r->GetFloat(m, f);
    default:
      // This failure is not fatal, so the caller's loop goes on to the remaining fields.
      ADD_FAILURE() << f->name() << " is not a number";
      return 0;
  }
}

TEST(PopularityFieldsTest, EveryDetailFieldIsWritten) {
  model::Extra x;
  int64_t n = 10;
  // Walks the table of member pointers and gives each counter the next number, from 11 upward.
  // Different values let the comparisons below notice a counter written under another one's name.
  // An entry may have no kept member, hence the null test.
  for (const PopCount& c : kPopCounts) {
    x.*c.add = ++n;
    if (c.kept != nullptr) x.*c.kept = ++n;
  }
  x.pop_compensated = 1;
  x.pop_star = 35;  // tenths
  x.pop_add_star = 45;
  x.pop_score = 72;
  x.pop_add_score = 81;
  // Three different periods, so the 8 expected in "_pop_week" can only be the week's;
  // "_pop_add_week" is compared with a counter of the record instead.
  const biz::PopWindows periods{.day = 7, .week = 8, .month = 9};
  for (const Module& m : Modules()) {
    SCOPED_TRACE(m.prefix);
    std::unique_ptr<Message> res(m.detail->New());
    WritePopDetail(x, periods, m.prefix, res.get());
    const auto fields = PopFields(*res, m.prefix);
    // Without a minimum, a wrong prefix would give an empty list and the loop below would pass
    // having checked nothing.
    ASSERT_GE(fields.size(), 17u);
    // An unset number reads as 0, so a non-zero value shows that the field was written. This holds
    // only while every source value above is non-zero.
    for (const FieldDescriptor* f : fields) EXPECT_NE(NumberOf(*res, f), 0) << f->name();
    const auto* d = res->GetDescriptor();
    const std::string p = m.prefix;
    // 35 tenths become 3.5, which a float holds exactly, so plain equality works; 7.2 has no exact
    // float form and needs the tolerant comparison further down.
    EXPECT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_star")), 3.5);
    EXPECT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_add_star")), 4.5);
    EXPECT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_total")), x.pop_total);
    EXPECT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_add_total")), x.pop_add_total);
    EXPECT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_week")), 8);
    EXPECT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_add_week")), x.pop_add_week);
    if (m.has_score) {
      EXPECT_FLOAT_EQ(NumberOf(*res, d->FindFieldByName(p + "_pop_score")), 7.2F);
    }
  }
}

TEST(PopularityFieldsTest, AFormsFieldsComeBackUnderTheirNames) {
  for (const Module& m : Modules()) {
    SCOPED_TRACE(m.prefix);
    std::unique_ptr<Message> req(m.form->New());
    const auto fields = PopFields(*req, m.prefix);
    ASSERT_GE(fields.size(), 9u);
    int i = 0;
    for (const FieldDescriptor* f : fields) {
      ++i;
      const auto* r = req->GetReflection();
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
        // Half steps survive the trip through tenths: the third field, if a float, gets 1.5, is
        // stored as 15 and comes back as 1.5.
        r->SetFloat(req.get(), f, static_cast<float>(i) / 2);  // exact in tenths
      } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
        r->SetInt32(req.get(), f, i);
      } else {
        r->SetInt64(req.get(), f, int64_t{1000} + i);
      }
    }
    model::Extra x;
    float star = 0, score = 0;
    // Star and score come back as separate floats and reach the record only through the conversion
    // below. A null score pointer is passed for modules without a score.
    ReadPopForm(*req, m.prefix, &x, &star, m.has_score ? &score : nullptr);
    // The use case stores what the form sent as tenths.
    x.pop_add_star = static_cast<int32_t>(star * 10);
    x.pop_add_score = static_cast<int32_t>(score * 10);
    std::unique_ptr<Message> res(m.detail->New());
    WritePopDetail(x, {}, m.prefix, res.get());
    for (const FieldDescriptor* f : fields) {
      const FieldDescriptor* back = res->GetDescriptor()->FindFieldByName(f->name());
      // Fatal, because NumberOf would dereference the null that FindFieldByName returns for an
      // unknown name.
      ASSERT_NE(back, nullptr) << f->name();
      EXPECT_EQ(NumberOf(*res, back), NumberOf(*req, f)) << f->name();
    }
  }
}

TEST(PopularityFieldsTest, AFieldTheMessageLacksIsPassedOver) {
  v1::content::video::person::PersonDetailRes res;
  // The name is put together as prefix, "_pop_" and suffix, here person_pop_dislike. The result
  // tells whether an integer field of that name was there to take the value.
  EXPECT_TRUE(SetPopInteger(&res, "person", "dislike", 3));
  EXPECT_EQ(res.person_pop_dislike(), 3);
  EXPECT_FALSE(SetPopInteger(&res, "person", "share_count", 3));  // persons keep no shares
  EXPECT_FALSE(SetPopInteger(&res, "person", "star", 3));         // a float, shown from tenths
}

}  // namespace
}  // namespace lr::service
