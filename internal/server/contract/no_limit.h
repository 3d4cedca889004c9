// Whether a list request asks for every row: one of its limits ("limit" or "..._limit") is
// zero, which the list reads take as no limit.
#pragma once

#include "internal/server/contract/operation.h"

namespace lr::contract {

bool AsksNoLimit(const Message& msg);

}  // namespace lr::contract
