/*
 * Maps a row of t_token to a struct through a compile-time schema whose column and member lists
 * run in the same order. The token text is itself the primary key, so there is no separate id and
 * the same text cannot be stored twice.
 */
#pragma once

#include <cstdint>
#include <string>

#include "internal/data/gen/model/schema.h"

namespace lr::model {

// A signed token that is currently accepted, keyed by its text.
struct Token {
  static constexpr const char* kTableName = "t_token";
  static constexpr const char* kTableComment = "token";

  std::string token;
  // The schema declares no unique index on this column, so one admin may own several tokens.
  int64_t admin_id = 0;
  int64_t created_at = 0;
};

template <>
struct Schema<Token> {
  static constexpr Column kColumns[] = {
      {.name = "f_token",
       .field = "Token",
       .json_name = "token",
       .sql_type = "TEXT",
       .type = ValueType::kText,
       .not_null = true,
       .primary_key = true},
      {.name = "f_admin_id",
       .field = "AdminID",
       .json_name = "admin_id",
       .sql_type = "INTEGER",
       .type = ValueType::kInt64,
       .not_null = true},
      {.name = "f_created_at",
       .field = "CreatedAt",
       .json_name = "created_at",
       .sql_type = "",
       .type = ValueType::kInt64,
       .not_null = true,
       .auto_time = AutoTime::kCreate},
  };
  static constexpr Member<Token> kMembers[] = {&Token::token, &Token::admin_id, &Token::created_at};
  static constexpr TableInfo kTable{Token::kTableName, Token::kTableComment, kColumns};
};

static_assert(SchemaMatchesRow<Token>());

}  // namespace lr::model
