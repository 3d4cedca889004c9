// The field rules of the picture contracts, kept as cases in picture_rules.cases.
#include <gtest/gtest.h>

#include "lumenreel/v1/content/picture/album.pb.h"
#include "lumenreel/v1/content/picture/categ.pb.h"
#include "lumenreel/v1/content/picture/picture.pb.h"
#include "lumenreel/v1/content/picture/type.pb.h"
#include "tests/unit/support/rule_cases.h"

namespace {

namespace pic = api::duvevi_vovi::v1::content::picture;

TEST(PictureRules, Cases) {
  // The cases find their messages in the pool; naming one of each file keeps it in the link.
  for (const auto* d :
       {pic::AddPictureReq::descriptor(), pic::album::AddAlbumReq::descriptor(),
        pic::categ::AddCategReq::descriptor(), pic::type::AddTypeReq::descriptor()}) {
    ASSERT_NE(d, nullptr);
  }
  lr::testing::RunRuleCases(LR_RULE_CASES);
}

}  // namespace
