// Field-rule cases kept as data: each case is a request decoded as the routes decode it and the
// text the validator gives for it. A case file reads:
//
//   # a comment
//   package api.duvevi_vovi.v1.content.article
//
//   case list without site
//   validate ArticleListReq ?status=1
//   error invalid ArticleListReq.SiteId: value must be greater than 0
//
//   case every repeat at its own index
//   validate_all album.DelAlbumReq {"album_id":[5,7,5,5]}
//   error invalid DelAlbumReq.AlbumId[2]: ...; invalid DelAlbumReq.AlbumId[3]: ...
//
// The type is named below the package. The request is a query string after "?" or a JSON body.
// "validate" expects the first failure, with status 400 and reason VALIDATOR, or "ok" for a
// request that passes every rule; "validate_all" expects every failure joined, or "ok" for none.
// In a request, <<N*TEXT>> stands for N copies of TEXT and <<N*TEXT|SEP>> for N copies joined
// by SEP, so long values stay readable.
#pragma once

#include <string>

namespace lr::testing {

// Runs every case of the file at path; each failure names the case and its line.
void RunRuleCases(const std::string& path);

// The request with its <<N*TEXT>> and <<N*TEXT|SEP>> runs written out.
std::string ExpandRuns(const std::string& text);

}  // namespace lr::testing
