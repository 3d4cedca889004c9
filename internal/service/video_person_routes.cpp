/*
 * Binds the person service's twelve methods, people first and then their categories, to one
 * service object. A method added to the service gets no route from here until it has its own Bind
 * line.
 */
#include "internal/service/video_person_routes.h"

#include "internal/server/contract/registry.h"
#include "internal/service/video_person_service.h"

namespace lr::service {

void RegisterRoutes(contract::Registry& r, const VideoPersonServiceService& s) {
  using S = VideoPersonServiceService;
  r.Bind<&S::ListPerson>(s);
  r.Bind<&S::PersonDetail>(s);
  r.Bind<&S::PersonListByDouban>(s);
  r.Bind<&S::PersonDetailByDouban>(s);
  r.Bind<&S::AddPerson>(s);
  r.Bind<&S::ImportPerson>(s);
  r.Bind<&S::UpdatePerson>(s);
  r.Bind<&S::DelPerson>(s);
  r.Bind<&S::ListPersonCateg>(s);
  r.Bind<&S::AddPersonCateg>(s);
  r.Bind<&S::UpdatePersonCateg>(s);
  r.Bind<&S::DelPersonCateg>(s);
}

}  // namespace lr::service
