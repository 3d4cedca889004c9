// One location record of the IPv4 location database.
#pragma once

#include <string>

namespace lr::ipparser {

// Texts are UTF-8. Every field is empty when the address was not found.
struct Res {
  std::string ip;
  std::string continent;
  std::string country_cn;
  std::string country_en;
  std::string country_code;
  std::string region_code;
  std::string telecom_operator;
  std::string province;
  std::string city;
  std::string district;
  std::string admin_code_level1;
  std::string admin_code_level2;
  std::string admin_code_level3;
  std::string lat;
  std::string lng;
};

}  // namespace lr::ipparser
