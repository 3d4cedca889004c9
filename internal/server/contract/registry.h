// The API operations of the contracts: read once at start-up from the generated descriptors.
// Every method with a route option becomes an Operation; handlers are bound to the method of
// their own name, and a method left unbound answers as not implemented.
//
//   void RegisterRoutes(contract::Registry& r, const TagServiceService& s) {
//     // "api.duvevi_vovi.v1.content.tag.TagService.ListTag", with its path and verb:
//     r.Bind<&TagServiceService::ListTag>(s);
//     ...
//   }
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/base/continuation.h"
#include "internal/server/contract/operation.h"

namespace google::protobuf {
class MethodDescriptor;
class ServiceDescriptor;
}  // namespace google::protobuf

namespace lr::contract {

// A service method as the registry binds it: one that answers as it returns,
//   Result<Res> (Svc::*)(const Ctx&, const Req&) const,
// or one whose answer may come later, from the thread that ends its work (a view count's commit),
//   void (Svc::*)(const Ctx&, const Req&, Then<Res> done) const.
template <class Fn>
struct HandlerOf;
template <class Svc, class Req, class Res>
struct HandlerOf<Result<Res> (Svc::*)(const Ctx&, const Req&) const> {
  using Service = Svc;
  using Request = Req;
};
template <class Svc, class Req, class Res>
struct HandlerOf<void (Svc::*)(const Ctx&, const Req&, Then<Res>) const> {
  using Service = Svc;
  using Request = Req;
};

// The name of a member as the compiler spells its pointer: "ListTag" of
// &TagServiceService::ListTag.
std::string_view MemberNameIn(std::string_view pretty_function);
template <auto Member>
std::string_view MemberName() {
  return MemberNameIn(__PRETTY_FUNCTION__);
}

class Registry {
 public:
  // The full names of the services ("api.duvevi_vovi.v1.admin.AdminSrv"), in registration
  // order. An unknown name, or a contract whose rules do not fit their fields, stops start-up.
  explicit Registry(const std::vector<std::string>& services = {});

  // Binds Method of svc to the method of the same name in the service that its request's contract
  // file declares. The first method bound of a service registers all the service's routed
  // methods, after those registered before, in declaration order. svc must outlive the
  // registry's operations.
  template <auto Method>
  void Bind(const typename HandlerOf<decltype(Method)>::Service& svc) {
    BindAs<Method>(MemberName<Method>(), svc);
  }
  // The same for the method called name: a member of a class template that serves several
  // contracts, whose operations carry each module's word.
  template <auto Method>
  void BindAs(std::string_view name, const typename HandlerOf<decltype(Method)>::Service& svc) {
    using Request = typename HandlerOf<decltype(Method)>::Request;
    Bind(MethodOf(Request::descriptor(), name), svc, Method);
  }
  // The same for a method whose replies may hold a whole table (see MarkUnbounded).
  template <auto Method>
  void BindUnbounded(const typename HandlerOf<decltype(Method)>::Service& svc,
                     std::function<bool(const Message&)> when) {
    Bind<Method>(svc);
    using Request = typename HandlerOf<decltype(Method)>::Request;
    MarkUnbounded(MethodOf(Request::descriptor(), MemberName<Method>()), std::move(when));
  }
  // The same, with small, the method of svc that counts a request's reply and says whether it is
  // small (see Operation).
  template <auto Method, class Svc, class Req>
  void BindUnbounded(const Svc& svc, std::function<bool(const Message&)> when,
                     bool (Svc::*small)(const Ctx&, const Req&) const) {
    using Request = typename HandlerOf<decltype(Method)>::Request;
    static_assert(std::is_same_v<Req, Request>, "small takes the method's request");
    BindUnbounded<Method>(svc, std::move(when));
    const Svc* self = &svc;
    MarkSmall(MethodOf(Request::descriptor(), MemberName<Method>()),
              [self, small](const Ctx& ctx, const Message& msg) {
                const Req* req = dynamic_cast<const Req*>(&msg);
                return req != nullptr && (self->*small)(ctx, *req);
              });
  }

  // Binds fn of svc to the method "package.Service.Method". svc must outlive the registry's
  // operations. A method that is unknown, has no route or takes other messages stops start-up.
  template <class Svc, class Req, class Res>
  void Bind(std::string_view method_full_name, const Svc& svc,
            Result<Res> (Svc::*fn)(const Ctx&, const Req&) const) {
    Operation& op = Slot(method_full_name, Req::descriptor(), Res::descriptor());
    const Svc* self = &svc;
    op.handler = [self, fn](const Ctx& ctx, const Message& msg, Done done) {
      Result<Res> res =
          WithRequest<Req>(msg, [&](const Req& req) { return (self->*fn)(ctx, req); });
      done(Boxed(std::move(res)));
    };
    bound_[Index(method_full_name)] = true;
  }
  template <class Svc, class Req, class Res>
  void Bind(std::string_view method_full_name, const Svc& svc,
            void (Svc::*fn)(const Ctx&, const Req&, Then<Res>) const) {
    Operation& op = Slot(method_full_name, Req::descriptor(), Res::descriptor());
    const Svc* self = &svc;
    op.handler = [self, fn](const Ctx& ctx, const Message& msg, Done done) {
      WithRequest<Req>(msg, [&](const Req& req) {
        (self->*fn)(ctx, req, [done = std::move(done)](Result<Res> res) mutable {
          done(Boxed(std::move(res)));
        });
      });
    };
    bound_[Index(method_full_name)] = true;
  }

  // Marks the requests of a method whose replies may hold a whole table (see Operation). An
  // unknown method stops start-up.
  void MarkUnbounded(std::string_view method_full_name, std::function<bool(const Message&)> when);
  // Gives such a method the count that finds a request's reply small (see Operation).
  void MarkSmall(std::string_view method_full_name,
                 std::function<bool(const Ctx&, const Message&)> small);

  // The declared methods (full names) that have no handler yet.
  std::vector<std::string> UnboundMethods() const;

  const std::vector<Operation>& Operations() const { return operations_; }

 private:
  // Calls f with msg as a Req: requests come from the operation's prototype; any other instance
  // of the type is copied (the copy lives as long as f's call, so a method that answers later
  // copies what it needs of the request).
  template <class Req, class F>
  static auto WithRequest(const Message& msg, F&& f) {
    if (const Req* req = dynamic_cast<const Req*>(&msg)) return f(*req);
    Req copy;
    copy.CopyFrom(msg);
    return f(copy);
  }
  template <class Res>
  static Result<MessagePtr> Boxed(Result<Res> res) {
    if (!res.ok()) return res.TakeError();
    return MessagePtr(std::make_unique<Res>(std::move(res).value()));
  }

  void AddService(const google::protobuf::ServiceDescriptor* service);
  // The full name of the method called name in the service of request's contract file, whose
  // operations are registered when they are not yet.
  std::string MethodOf(const google::protobuf::Descriptor* request, std::string_view name);
  Operation& Slot(std::string_view method_full_name, const google::protobuf::Descriptor* req,
                  const google::protobuf::Descriptor* res);
  std::size_t Index(std::string_view method_full_name) const;
  [[noreturn]] static void Fail(const std::string& why);

  std::vector<const google::protobuf::ServiceDescriptor*> services_;  // in registration order
  std::vector<Operation> operations_;
  std::vector<const google::protobuf::MethodDescriptor*> methods_;
  std::vector<bool> bound_;
  std::unordered_map<std::string, std::size_t> by_name_;
};

// The answer of a declared method without a handler: 501, no reason.
Error NotImplemented(std::string_view method_name);

// The rule problems of d and of every message type reachable from it; empty when sound.
std::vector<std::string> RuleProblems(const google::protobuf::Descriptor* d);

}  // namespace lr::contract
