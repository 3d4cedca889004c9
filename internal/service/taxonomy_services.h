// The category, type and album services of a content module over its messages. The modules
// differ only in the word their messages carry, so the Api structs are written once here: a
// module's header says LR_TAXONOMY_SERVICES(Video, video), its source the INSTANTIATE line.
#pragma once

#include <cstdint>
#include <string_view>

#include "internal/service/album_service.h"
#include "internal/service/categ_service.h"
#include "internal/service/type_service.h"

// Word: the module's word as the type names carry it ("Video"); word: as the fields and the
// message namespace carry it ("video").
#define LR_TAXONOMY_SERVICES(Word, word)                                                 \
  namespace word##_categ_api = ::api::duvevi_vovi::v1::content::word::categ;             \
  namespace word##_type_api = ::api::duvevi_vovi::v1::content::word::type;               \
  namespace word##_album_api = ::api::duvevi_vovi::v1::content::word::album;             \
                                                                                         \
  struct Word##CategApi {                                                                \
    using ListCategReq = word##_categ_api::ListCategReq;                                 \
    using ListCategRes = word##_categ_api::ListCategRes;                                 \
    using ListAllCategReq = word##_categ_api::ListAllCategReq;                           \
    using ListAllCategRes = word##_categ_api::ListAllCategRes;                           \
    using AddCategReq = word##_categ_api::AddCategReq;                                   \
    using UpdateCategReq = word##_categ_api::UpdateCategReq;                             \
    using DelCategReq = word##_categ_api::DelCategReq;                                   \
    using AddSubcategReq = word##_categ_api::AddSubcategReq;                             \
    using UpdateSubcategReq = word##_categ_api::UpdateSubcategReq;                       \
    using BatchUpdateCategReq = word##_categ_api::BatchUpdateCategReq;                   \
    static void SetCount(auto* node, int64_t n) { node->set_##word##_count(n); }         \
  };                                                                                     \
                                                                                         \
  struct Word##TypeApi {                                                                 \
    using ListTypeReq = word##_type_api::ListTypeReq;                                    \
    using ListTypeRes = word##_type_api::ListTypeRes;                                    \
    using ListTypeByCategReq = word##_type_api::ListTypeByCategReq;                      \
    using ListTypeByCategRes = word##_type_api::ListTypeByCategRes;                      \
    using AddTypeReq = word##_type_api::AddTypeReq;                                      \
    using UpdateTypeReq = word##_type_api::UpdateTypeReq;                                \
    using DelTypeReq = word##_type_api::DelTypeReq;                                      \
    using BatchUpdateTypeReq = word##_type_api::BatchUpdateTypeReq;                      \
    static void SetCount(auto* type, int64_t n) { type->set_type_##word##_count(n); }    \
  };                                                                                     \
                                                                                         \
  struct Word##AlbumApi {                                                                \
    using ListAlbumReq = word##_album_api::ListAlbumReq;                                 \
    using ListAlbumRes = word##_album_api::ListAlbumRes;                                 \
    using AddAlbumReq = word##_album_api::AddAlbumReq;                                   \
    using UpdateAlbumReq = word##_album_api::UpdateAlbumReq;                             \
    using DelAlbumReq = word##_album_api::DelAlbumReq;                                   \
    using MembersReq = word##_album_api::AlbumGet##Word##Req;                            \
    using MembersRes = word##_album_api::AlbumGet##Word##Res;                            \
    using AddMembersReq = word##_album_api::AddAlbum##Word##Req;                         \
    using DelMembersReq = word##_album_api::DelAlbum##Word##Req;                         \
    using MemberOrderReq = word##_album_api::UpdateAlbum##Word##OrderReq;                \
    /* The contract's names of the member operations. */                                 \
    static constexpr std::string_view kMembers = "AlbumGet" #Word;                       \
    static constexpr std::string_view kAddMembers = "Add" #Word;                         \
    static constexpr std::string_view kDelMembers = "Del" #Word;                         \
    static constexpr std::string_view kMemberOrder = "UpdateAlbum" #Word "Order";        \
    static void SetCount(auto* album, int64_t n) { album->set_album_##word##_count(n); } \
    static decltype(auto) MemberId(const auto& req) { return req.word##_id(); }          \
    static auto MemberOrder(const MemberOrderReq& req) { return req.word##_order(); }    \
    static void AddMember(MembersRes* res, const auto& m) {                              \
      auto* v = res->add_##word##s();                                                    \
      v->set_##word##_id(m.res_id);                                                      \
      v->set_##word##_name(m.name);                                                      \
      v->set_##word##_price(m.price);                                                    \
      v->set_##word##_price_type(m.price_type);                                          \
      v->set_##word##_popularity(m.popularity);                                          \
      v->set_##word##_order(m.res_order);                                                \
    }                                                                                    \
  };                                                                                     \
                                                                                         \
  using Word##CategServiceService = CategService<Word##CategApi>;                        \
  using Word##TypeServiceService = TypeService<Word##TypeApi>;                           \
  using Word##AlbumServiceService = AlbumService<Word##AlbumApi>;                        \
                                                                                         \
  extern template class CategService<Word##CategApi>;                                    \
  extern template class TypeService<Word##TypeApi>;                                      \
  extern template class AlbumService<Word##AlbumApi>

// The module's three services, compiled once in its source.
#define LR_TAXONOMY_SERVICES_INSTANTIATE(Word) \
  template class CategService<Word##CategApi>; \
  template class TypeService<Word##TypeApi>;   \
  template class AlbumService<Word##AlbumApi>
