// The field rules of the article contracts, kept as cases in article_rules.cases.
#include <gtest/gtest.h>

#include "lumenreel/v1/content/article/album.pb.h"
#include "lumenreel/v1/content/article/article.pb.h"
#include "lumenreel/v1/content/article/categ.pb.h"
#include "lumenreel/v1/content/article/type.pb.h"
#include "tests/unit/support/rule_cases.h"

namespace {

namespace art = api::duvevi_vovi::v1::content::article;

TEST(ArticleRules, Cases) {
  // The cases find their messages in the pool; naming one of each file keeps it in the link.
  for (const auto* d :
       {art::AddArticleReq::descriptor(), art::album::AddAlbumReq::descriptor(),
        art::categ::AddCategReq::descriptor(), art::type::AddTypeReq::descriptor()}) {
    ASSERT_NE(d, nullptr);
  }
  lr::testing::RunRuleCases(LR_RULE_CASES);
}

}  // namespace
