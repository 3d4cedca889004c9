/*
 * Holds the profile of a person in t_person together with the schema that maps its fields to
 * columns and JSON names. Most of the profile is optional text; the id, the name, the site and the
 * three time columns are the ones that must have a value. Several composite indexes are spread
 * over the column entries: an index exists as a shared name, and each column that belongs to it
 * repeats that name with its own number. As kMembers follows the order of kColumns, generic code
 * can move from a column to the struct field by position.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A film person of one site.
struct Person {
  static constexpr const char* kTableName = "t_person";
  // Chinese for "person table".
  static constexpr const char* kTableComment = "人物表";

  int64_t id = 0;
  // The one profile text that is not_null. It is in i_person_name with f_deleted_at, f_site_id and
  // f_gender, numbered 4, 2, 3 and 6 in that order.
  std::string name;
  // The alias and the English name are nullable and in no index, so a search on them gets no help
  // from the indexes declared here.
  std::string name_alias;
  std::string name_eng;
  // The category is kept as an id and a name in separate columns. Only the id is indexed, so
  // filter by categ_id; writers have to keep categ_name in step with it.
  int64_t categ_id = 0;
  std::string categ_name;
  // The same pairing as the category: area_id is indexed under i_person_area, while area_name is
  // plain text beside it.
  int64_t area_id = 0;
  std::string area_name;
  // Last in i_person_name by number, after the name, so that index suits a search on name and
  // gender more than one on gender alone. The column may be NULL, which an int32_t cannot tell
  // from 0.
  int32_t gender = 0;
  std::string blood_type;
  std::string constellation;
  // Height and weight are text, so comparing them in SQL goes character by character: "90" sorts
  // after "180". Convert them before ordering or doing sums.
  std::string height;
  std::string weight;
  std::string nationality;
  std::string ethnic;
  // Text as well, with no format enforced by the type; sorting by it follows time only if the
  // values are written with the year first and fixed widths.
  std::string birthday;
  std::string birthplace;
  std::string profession;
  std::string brokerage;
  std::string weibo;
  std::string school;
  std::string main_work;
  std::string relation;
  // introduction and detail are two separate text columns, so filling one leaves the other empty.
  std::string introduction;
  // The cover is stored as a text and a type number next to it, and avatar uses the same pair.
  // Write both halves together, since a text left beside an old type number would be read by the
  // wrong rule.
  std::string cover_vertical;
  int32_t cover_vertical_type = 0;
  std::string avatar;
  int32_t avatar_type = 0;
  std::string detail;
  // One text column in this row, distinct from any table that stores keywords one per row.
  std::string keywords;
  // Indexed by i_person_pop after f_deleted_at and f_site_id, numbered 4, 2 and 3, which fits
  // listing the live people of one site by popularity. As the column may be NULL, the place of
  // such rows in a sorted list depends on the database.
  int64_t popularity = 0;
  // Has the number 5 in both i_lr_person_created and i_lr_person_updated, between the site and the
  // time, so those two indexes fit a list of one site with a given status in time order. It may be
  // NULL and declares no default.
  int32_t status = 0;
  // Not_null and part of most of the composite indexes, with the number 3 in each. A query that
  // leaves out the site skips a middle part of those indexes.
  int64_t site_id = 0;
  // Marked AutoTime::kCreate. It has the number 7, the last, in i_lr_person_created.
  int64_t created_at = 0;
  // Carries no auto_time mark, unlike created_at, so this schema does not ask for it to be
  // stamped; the column is not_null, and a fresh object holds 0.
  int64_t updated_at = 0;
  // Has the number 2, the lowest, in each index that names it. A query should therefore state its
  // condition on f_deleted_at to make good use of them.
  uint64_t deleted_at = 0;
};

// Written for Person after the struct is complete; the primary Schema template comes from
// schema.h.
template <>
struct Schema<Person> {
  // To add a column to a composite index, repeat the index name in that column's entry with a
  // number that puts it in the right place. For example, i_lr_person_updated is f_deleted_at 2,
  // f_site_id 3, f_status 5 and f_updated_at 7, even though f_status is listed first here.
  static constexpr Column kColumns[] = {
      {.name = "f_id",
       .field = "ID",
       .json_name = "id",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .primary_key = true},
      {.name = "f_name",
       .field = "Name",
       .json_name = "name",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .indexes = {{"i_person_name", false, 4}}},
      {.name = "f_name_alias",
       .field = "NameAlias",
       .json_name = "name_alias",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_name_eng",
       .field = "NameEng",
       .json_name = "name_eng",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_categ_id",
       .field = "CategID",
       .json_name = "categ_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_person_categ", false, 4}}},
      {.name = "f_categ_name",
       .field = "CategName",
       .json_name = "categ_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_area_id",
       .field = "AreaID",
       .json_name = "area_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_person_area", false, 6}}},
      {.name = "f_area_name",
       .field = "AreaName",
       .json_name = "area_name",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_gender",
       .field = "Gender",
       .json_name = "gender",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .indexes = {{"i_person_name", false, 6}}},
      {.name = "f_blood_type",
       .field = "BloodType",
       .json_name = "blood_type",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_constellation",
       .field = "Constellation",
       .json_name = "constellation",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_height",
       .field = "Height",
       .json_name = "height",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_weight",
       .field = "Weight",
       .json_name = "weight",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_nationality",
       .field = "Nationality",
       .json_name = "nationality",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_ethnic",
       .field = "Ethnic",
       .json_name = "ethnic",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_birthday",
       .field = "Birthday",
       .json_name = "birthday",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_birthplace",
       .field = "Birthplace",
       .json_name = "birthplace",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_profession",
       .field = "Profession",
       .json_name = "profession",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_brokerage",
       .field = "Brokerage",
       .json_name = "brokerage",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_weibo",
       .field = "Weibo",
       .json_name = "weibo",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_school",
       .field = "School",
       .json_name = "school",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_main_work",
       .field = "MainWork",
       .json_name = "main_work",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_relation",
       .field = "Relation",
       .json_name = "relation",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_introduction",
       .field = "Introduction",
       .json_name = "introduction",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_vertical",
       .field = "CoverVertical",
       .json_name = "cover_vertical",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_cover_vertical_type",
       .field = "CoverVerticalType",
       .json_name = "cover_vertical_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_avatar",
       .field = "Avatar",
       .json_name = "avatar",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_avatar_type",
       .field = "AvatarType",
       .json_name = "avatar_type",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32},
      {.name = "f_detail",
       .field = "Detail",
       .json_name = "detail",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_keywords",
       .field = "Keywords",
       .json_name = "keywords",
       .sql_type = "TEXT",
       .type = ValueType::kText},
      {.name = "f_popularity",
       .field = "Popularity",
       .json_name = "popularity",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .indexes = {{"i_person_pop", false, 4}}},
      {.name = "f_status",
       .field = "Status",
       .json_name = "status",
       .sql_type = "INTEGER",
       .type = ValueType::kInt32,
       .indexes = {{"i_lr_person_created", false, 5}, {"i_lr_person_updated", false, 5}}},
      {.name = "f_site_id",
       .field = "SiteID",
       .json_name = "site_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_person_name", false, 3},
                   {"i_person_categ", false, 3},
                   {"i_person_pop", false, 3},
                   {"i_person_update", false, 3},
                   {"i_lr_person_created", false, 3},
                   {"i_lr_person_updated", false, 3}}},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate,
       .indexes = {{"i_person_create", false, 4}, {"i_lr_person_created", false, 7}}},
      {.name = "f_updated_at",
       .field = "UpdatedAt",
       .json_name = "updated_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .indexes = {{"i_lr_person_updated", false, 7}}},
      {.name = "f_deleted_at",
       .field = "DeletedAt",
       .json_name = "deleted_at",
       .sql_type = "INTEGER",
       .type = ValueType::kUint64,
       .not_null = true,
       .soft_delete = true,
       .indexes = {{"i_person_name", false, 2},
                   {"i_person_categ", false, 2},
                   {"i_person_pop", false, 2},
                   {"i_person_create", false, 2},
                   {"i_person_area", false, 2},
                   {"i_lr_person_created", false, 2},
                   {"i_lr_person_updated", false, 2}}},
  };
  // Long runs of std::string members make the order easy to get wrong: school and main_work, at
  // positions 20 and 21, have the same type, so their types would not show an exchange.
  static constexpr Member<Person> kMembers[] = {&Person::id,
                                                &Person::name,
                                                &Person::name_alias,
                                                &Person::name_eng,
                                                &Person::categ_id,
                                                &Person::categ_name,
                                                &Person::area_id,
                                                &Person::area_name,
                                                &Person::gender,
                                                &Person::blood_type,
                                                &Person::constellation,
                                                &Person::height,
                                                &Person::weight,
                                                &Person::nationality,
                                                &Person::ethnic,
                                                &Person::birthday,
                                                &Person::birthplace,
                                                &Person::profession,
                                                &Person::brokerage,
                                                &Person::weibo,
                                                &Person::school,
                                                &Person::main_work,
                                                &Person::relation,
                                                &Person::introduction,
                                                &Person::cover_vertical,
                                                &Person::cover_vertical_type,
                                                &Person::avatar,
                                                &Person::avatar_type,
                                                &Person::detail,
                                                &Person::keywords,
                                                &Person::popularity,
                                                &Person::status,
                                                &Person::site_id,
                                                &Person::created_at,
                                                &Person::updated_at,
                                                &Person::deleted_at};
  // Comes after kColumns because its initializer uses that array.
  static constexpr TableInfo kTable{Person::kTableName, Person::kTableComment, kColumns};
};

// Keeps a field that was added to the struct or the lists on their own from passing unnoticed when
// SchemaMatchesRow rejects it, at no cost at run time.
static_assert(SchemaMatchesRow<Person>());

}  // namespace lr::model
