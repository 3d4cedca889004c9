// The category and type routes, alike in the video, picture and article modules: each module's
// services name the same operations.
#pragma once

#include "internal/server/contract/registry.h"

namespace lr::service {

template <class S>
void BindCategRoutes(contract::Registry& r, const S& s) {
  r.Bind<&S::ListCateg>(s);
  r.Bind<&S::ListAllCateg>(s);
  r.Bind<&S::AddCateg>(s);
  r.Bind<&S::UpdateCateg>(s);
  r.Bind<&S::DelCateg>(s);
  r.Bind<&S::AddSubcateg>(s);
  r.Bind<&S::UpdateSubcateg>(s);
  r.Bind<&S::BatchUpdateCateg>(s);
}

template <class S>
void BindTypeRoutes(contract::Registry& r, const S& s) {
  r.Bind<&S::ListType>(s);
  r.Bind<&S::ListTypeByCateg>(s);
  r.Bind<&S::AddType>(s);
  r.Bind<&S::UpdateType>(s);
  r.Bind<&S::DelType>(s);
  r.Bind<&S::BatchUpdateType>(s);
}

}  // namespace lr::service
