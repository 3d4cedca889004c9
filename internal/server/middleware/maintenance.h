// The maintenance rule: while the platform says the front end is switched off, every request
// whose URL text (path and query string as received) contains "/v1/app/" is refused with
// 500 "SYSTEM_ERROR" "系统维护中，暂停服务". The switch is read anew on every request.
#pragma once

#include <functional>

#include "internal/server/middleware/middleware.h"

namespace lr::middleware {

// in_maintenance answers true while the platform's last status reply says enable 2; an empty
// function means never.
Middleware AppCanEnable(std::function<bool()> in_maintenance);

}  // namespace lr::middleware
