// The calling client of a request: its address, where that address is, and what it runs.
#pragma once

#include <string>

#include "common/base/ctx.h"
#include "common/base/result.h"

namespace lr::util {

struct IPDev {
  std::string ip;            // the client address as found
  std::string addr;          // location text
  std::string browser_info;  // browser family and version
  std::string system_info;   // system family and version
  std::string device_name;   // device family
};

// The client of the request in ctx. Fails with "获取request失败" when the context carries no
// HTTP transport; an address that cannot be found or located leaves those texts empty.
Result<IPDev> GetIPAndDev(const Ctx& ctx);

// The HTTP transport of the context, or the failure "获取request失败".
Result<const Transport*> GetRequest(const Ctx& ctx);

// "X-Forwarded-For" as it arrives, else "X-Real-Ip", else the host of an "ip:port" peer
// address; otherwise the failure "获取ip失败".
Result<std::string> GetIPFromAddr(const Transport& request);

// Drops one "." at the end and one at the start of addr, and the parser's "Other" (and the
// "okhttp" client name from the browser).
void IpAndDevFilter(IPDev& dev);

}  // namespace lr::util
