// Every index of the main tables, with its columns in index order, written out by hand.
#pragma once

#include <vector>

namespace lr::model::testdata {

// One row stands for one whole index, however many columns it has. Two tests read the rows: one
// compares them with the indexes computed from the table descriptions, the other with what SQLite
// reports after a migration. Adding, dropping or reordering an index in a description therefore
// needs the same change here, or both tests fail.
struct ExpectedIndex {
  // The table that owns the index. Rows of one table need not stand together: t_video has a group
  // near the middle and another towards the end. The index name is no reliable guide to its table,
  // as i_advlib_lbid belongs to t_advertising.
  const char* table;
  // Must not repeat anywhere in the list, not even for another table, because SQLite keeps index
  // names per database and not per table. The tests also store rows in maps by table and name, so
  // a second row with the same pair would silently replace the first.
  const char* name;
  // Compared as the prefix "unique:" or "plain:". It has to be set by hand, since the name does
  // not tell: i_adv_p_bind is unique without "uq" in its name. Where a unique index includes
  // f_deleted_at, rows clash only if that column is equal too: in t_site, (0, 'a') and (5, 'a')
  // can stand together, but two rows (0, 'a') cannot.
  bool unique;
  // Written without spaces, because the tests join the real column names with a bare comma and
  // compare the text. Order is part of the index: a search can use it only from its leading
  // columns on. So "f_deleted_at,f_type_id" and "f_type_id,f_deleted_at,f_res_id" on
  // t_type_relation serve different lookups.
  const char* columns;  // comma-separated, in index order
};

// Inline, so that several test sources can include this header without defining the function
// twice. The caller gets a reference to the one shared list and must not change it.
inline const std::vector<ExpectedIndex>& ExpectedIndexes() {
  // Built on the first call and kept until the program ends, so references and the text pointers
  // in the rows stay valid. The order of the rows has no meaning, as both tests sort them into
  // maps.
  static const std::vector<ExpectedIndex> k = {
      {"t_admin", "i_admin_username", false, "f_username"},
      {"t_admin_login_record", "i_alr_admin_id", false, "f_admin_id"},
      {"t_advertising_library", "i_advlib_name", false, "f_name"},
      {"t_advertising", "i_adv_name", false, "f_name"},
      {"t_advertising", "i_advlib_lbid", false, "f_library_id"},
      {"t_collect_log", "i_cl_collect_id", false, "f_collect_id"},
      {"t_collect_detail", "i_cd_log_id", false, "f_log_id"},
      {"t_collect_detail", "i_cd_name", false, "f_resource_name"},
      {"t_collect_task", "i_ct_name", false, "f_name"},
      {"t_adv_position_bind", "i_adv_p_bind", true, "f_position_id,f_adv_id,f_adv_type"},
      {"t_picture", "i_picture_name", false, "f_deleted_at,f_site_id,f_name"},
      {"t_picture", "i_picture_categ", false, "f_deleted_at,f_site_id,f_categ_id,f_subcateg_id"},
      {"t_picture", "i_picture_pop", false, "f_deleted_at,f_site_id,f_popularity"},
      {"t_picture", "i_picture_update", false, "f_deleted_at,f_site_id,f_updated_at"},
      {"t_album", "i_uq_album_name", true, "f_deleted_at,f_site_id,f_module,f_name"},
      {"t_types", "i_uq_types_name", true, "f_deleted_at,f_site_id,f_module,f_categ_id,f_name"},
      {"t_video", "i_video_name", false, "f_deleted_at,f_site_id,f_name"},
      {"t_video", "i_video_categ", false, "f_deleted_at,f_site_id,f_categ_id,f_subcateg_id"},
      {"t_video", "i_video_update", false, "f_deleted_at,f_site_id,f_updated_at"},
      {"t_video", "i_video_pop", false, "f_deleted_at,f_site_id,f_popularity"},
      {"t_video", "i_video_score", false, "f_deleted_at,f_site_id,f_score"},
      {"t_video", "i_video_area", false, "f_deleted_at,f_area_id"},
      {"t_video_area", "i_uq_area_name", true, "f_deleted_at,f_site_id,f_name"},
      {"t_video_option", "i_uq_option_name", true, "f_deleted_at,f_site_id,f_key"},
      {"t_video_person", "i_video_person_vid", false, "f_deleted_at,f_site_id,f_type,f_video_id"},
      {"t_video_person", "i_video_person_pid", false, "f_deleted_at,f_site_id,f_person_id"},
      {"t_video_person", "i_video_person_pname", false, "f_deleted_at,f_site_id,f_person_name"},
      {"t_article", "i_article_name", false, "f_deleted_at,f_site_id,f_status,f_name"},
      {"t_article", "i_article_categ", false,
       "f_deleted_at,f_site_id,f_status,f_categ_id,f_subcateg_id"},
      {"t_article", "i_article_pop", false, "f_deleted_at,f_site_id,f_popularity"},
      {"t_article", "i_article_update", false, "f_deleted_at,f_site_id,f_updated_at"},
      {"t_article_chapter", "i_article_chapter_id", false, "f_deleted_at,f_article_id"},
      {"t_categ", "i_uq_categ_name", true, "f_deleted_at,f_site_id,f_module,f_name,f_parent_id"},
      {"t_keyword", "i_keyword_keyword", false, "f_deleted_at,f_site_id,f_module,f_keyword"},
      {"t_person", "i_person_name", false, "f_deleted_at,f_site_id,f_name,f_gender"},
      {"t_person", "i_person_categ", false, "f_deleted_at,f_site_id,f_categ_id"},
      {"t_person", "i_person_pop", false, "f_deleted_at,f_site_id,f_popularity"},
      {"t_person", "i_person_update", false, "f_site_id"},
      {"t_person", "i_person_create", false, "f_deleted_at,f_created_at"},
      {"t_person", "i_person_area", false, "f_deleted_at,f_area_id"},
      {"t_person_categ", "i_uq_person_categ_name", true, "f_deleted_at,f_site_id,f_name"},
      {"t_picture_chapter", "i_picture_chapter_id", false, "f_deleted_at,f_picture_id"},
      {"t_site", "i_uq_site_name", true, "f_deleted_at,f_site_name"},
      {"t_role", "i_role_name", false, "f_deleted_at,f_site_id,f_name"},
      {"t_role", "i_role_vid", false, "f_deleted_at,f_site_id,f_video_id"},
      {"t_role", "i_role_pid", false, "f_deleted_at,f_site_id,f_person_id"},
      {"t_role", "i_role_pop", false, "f_deleted_at,f_site_id,f_popularity"},
      {"t_role", "i_role_update", false, "f_deleted_at,f_site_id,f_created_at"},
      {"t_extra", "i_extra_resid", false, "f_deleted_at,f_res_id"},
      {"t_tag", "i_uq_tag_name", true, "f_deleted_at,f_site_id,f_module,f_name"},
      {"t_tag_relation", "i_tag_relation_tid", false, "f_deleted_at,f_tag_id"},
      {"t_tag_relation", "i_tag_relation_rid", false, "f_deleted_at,f_res_id"},
      {"t_type_relation", "i_type_relation_tid", false, "f_deleted_at,f_type_id"},
      {"t_type_relation", "i_type_relation_rid", false, "f_deleted_at,f_res_id"},
      {"t_pop_day", "i_pop_day_resid", false, "f_created_at,f_res_id"},
      {"t_video", "i_lr_video_created", false, "f_deleted_at,f_site_id,f_status,f_created_at"},
      {"t_video", "i_lr_video_updated", false, "f_deleted_at,f_site_id,f_status,f_updated_at"},
      {"t_video", "i_lr_video_popular", false, "f_deleted_at,f_site_id,f_status,f_popularity"},
      {"t_video", "i_lr_video_in_categ", false,
       "f_deleted_at,f_site_id,f_status,f_categ_id,f_created_at"},
      {"t_video", "i_lr_video_categ_updated", false,
       "f_deleted_at,f_site_id,f_status,f_categ_id,f_updated_at"},
      {"t_video", "i_lr_video_categ_popular", false,
       "f_deleted_at,f_site_id,f_status,f_categ_id,f_popularity"},
      {"t_video", "i_lr_video_harvest", false,
       "f_deleted_at,f_site_id,f_name,f_categ_id,f_subcateg_id"},
      {"t_video", "i_lr_video_narrow", false,
       "f_id,f_deleted_at,f_site_id,f_status,f_created_at,f_updated_at,f_popularity"},
      {"t_extra", "i_lr_extra_res", false, "f_res_id,f_module,f_deleted_at"},
      {"t_pop_day", "i_lr_pop_day_res", false, "f_res_id,f_module,f_deleted_at,f_created_at"},
      {"t_type_relation", "i_lr_type_rel_join", false, "f_type_id,f_deleted_at,f_res_id"},
      {"t_video_person", "i_lr_video_person_join", false, "f_person_id,f_deleted_at,f_video_id"},
      {"t_album_collection", "i_lr_album_coll_join", false, "f_album_id,f_deleted_at,f_res_id"},
      {"t_picture_chapter", "i_lr_picture_chapter_num", false,
       "f_picture_id,f_deleted_at,f_number"},
      {"t_article_chapter", "i_lr_article_chapter_num", false,
       "f_article_id,f_deleted_at,f_number"},
  };
  return k;
}

}  // namespace lr::model::testdata
