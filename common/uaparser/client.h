// What the User-Agent parser reads from a User-Agent text. A family it does not recognise is
// "Other"; version parts it does not find are empty.
#pragma once

#include <string>

namespace lr::uaparser {

struct UserAgent {
  std::string family = "Other";
  std::string major, minor, patch;
};

struct Os {
  std::string family = "Other";
  std::string major, minor, patch, patch_minor;
};

struct Device {
  std::string family = "Other";
  std::string brand, model;
};

struct Client {
  UserAgent user_agent;
  Os os;
  Device device;
};

}  // namespace lr::uaparser
