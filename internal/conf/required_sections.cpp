/*
 * Tests by protobuf field presence, parent before child, whether a section was given.
 */
#include "internal/conf/required_sections.h"

#include "conf/conf.pb.h"

namespace lr::conf {

Error RequireHttpServer(const lumenreel::conf::Bootstrap& bootstrap) {
  // Only presence counts here: a section given as an empty object passes, and its values are not
  // looked at.
  if (!bootstrap.has_server() || !bootstrap.server().has_http()) {
    return Error::Plain("http server config is nil");
  }
  return Error();
}

Error RequireDatabase(const lumenreel::conf::Bootstrap& bootstrap) {
  if (!bootstrap.has_data() || !bootstrap.data().has_database()) {
    return Error::Plain("database config is nil");
  }
  return Error();
}

}  // namespace lr::conf
