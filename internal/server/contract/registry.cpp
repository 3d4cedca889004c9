/*
 * Builds the table of routed API operations from generated protobuf descriptors and guards how
 * handlers are attached to it. AddService appends one entry per routed method to operations_,
 * methods_ and bound_ at the same index, and by_name_ maps the method's full name to that index. A
 * bind first goes through MethodOf, which registers the service if needed, then through Slot,
 * which checks the message types before the handler is stored. A broken contract or a wrong bind
 * ends in Fail, which aborts the process.
 */
#include "internal/server/contract/registry.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "internal/server/contract/rule_table.h"
#include "lumenreel/options.pb.h"

namespace lr::contract {
namespace {

namespace pb = google::protobuf;

// Depth first, the type's own problems before those of its fields. The shared seen set ends the
// walk on recursive types and reports a type reached by two fields once. Map fields count as
// messages here, so their value types are reached through the entry type.
void CollectProblems(const pb::Descriptor* d, std::unordered_set<const pb::Descriptor*>* seen,
                     std::vector<std::string>* out) {
  if (!seen->insert(d).second) return;
  const MessagePlan& plan = PlanFor(d);
  out->insert(out->end(), plan.problems.begin(), plan.problems.end());
  for (int i = 0; i < d->field_count(); ++i) {
    const pb::FieldDescriptor* f = d->field(i);
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      CollectProblems(f->message_type(), seen, out);
    }
  }
}

}  // namespace

Error NotImplemented(std::string_view method_name) {
  return Error::Status(501, "", "method " + std::string(method_name) + " not implemented");
}

std::vector<std::string> RuleProblems(const pb::Descriptor* d) {
  std::unordered_set<const pb::Descriptor*> seen;
  std::vector<std::string> out;
  CollectProblems(d, &seen, &out);
  return out;
}

// "[Member = &ns::Svc::Name]" is cut to "&ns::Svc::Name", then to "Name" after the last "::". The
// result is a view into the argument, so it lives only as long as that text.
std::string_view MemberNameIn(std::string_view pretty_function) {
  // GCC: "... [with auto Member = &ns::Svc::Name; ...]", Clang: "... [Member = &ns::Svc::Name]".
  std::string_view s = pretty_function;
  const size_t at = s.find("Member = ");
  if (at == std::string_view::npos) return {};
  // 9 is the length of "Member = ".
  s.remove_prefix(at + 9);
  s = s.substr(0, s.find_first_of(";]"));
  const size_t last = s.rfind("::");
  return last == std::string_view::npos ? s : s.substr(last + 2);
}

Registry::Registry(const std::vector<std::string>& services) {
  const pb::DescriptorPool* pool = pb::DescriptorPool::generated_pool();
  for (const std::string& name : services) {
    const pb::ServiceDescriptor* s = pool->FindServiceByName(name);
    if (s == nullptr) Fail("unknown service " + name + " (is its contract library linked?)");
    AddService(s);
  }
}

// Services are tried in the file's declaration order, and the first with a method of that name
// wins. The method need not have a route: its name is returned all the same, and Index then stops
// on it.
std::string Registry::MethodOf(const pb::Descriptor* request, std::string_view name) {
  const pb::FileDescriptor* file = request->file();
  for (int i = 0; i < file->service_count(); ++i) {
    const pb::ServiceDescriptor* s = file->service(i);
    const pb::MethodDescriptor* m = s->FindMethodByName(std::string(name));
    if (m == nullptr) continue;
    // AddService fails on a service it already holds, so later methods of the same service must
    // skip it.
    if (std::find(services_.begin(), services_.end(), s) == services_.end()) AddService(s);
    return m->full_name();
  }
  Fail("no method " + std::string(name) + " in the services of " + file->name());
}

void Registry::AddService(const pb::ServiceDescriptor* s) {
  pb::MessageFactory* factory = pb::MessageFactory::generated_factory();
  const std::string& name = s->full_name();
  if (std::find(services_.begin(), services_.end(), s) != services_.end()) {
    Fail("service " + name + " registered twice");
  }
  services_.push_back(s);
  for (int i = 0; i < s->method_count(); ++i) {
    const pb::MethodDescriptor* m = s->method(i);
    // A method without a route gets no index, so it can't be bound and isn't listed as unbound.
    if (!m->options().HasExtension(lumenreel::http)) continue;
    const lumenreel::HttpRule& rule = m->options().GetExtension(lumenreel::http);
    Operation op;
    switch (rule.pattern_case()) {
      case lumenreel::HttpRule::kGet:
        op.verb = "GET", op.path = rule.get();
        break;
      case lumenreel::HttpRule::kPost:
        op.verb = "POST", op.path = rule.post();
        break;
      default:
        Fail(m->full_name() + ": the route option names no verb");
    }
    if (op.path.empty() || op.path[0] != '/') Fail(m->full_name() + ": bad route path");
    // The operation is named "/pkg.Service/Method", while by_name_ is keyed by
    // "pkg.Service.Method".
    op.name = "/" + s->full_name() + "/" + m->name();
    op.request_prototype = factory->GetPrototype(m->input_type());
    if (op.request_prototype == nullptr) Fail(m->full_name() + ": no generated request type");
    // Checking here brings a bad rule to light at start-up and also fills PlanFor's cache for the
    // request types. Only the first problem is printed.
    std::vector<std::string> problems = RuleProblems(m->input_type());
    if (!problems.empty()) Fail(m->full_name() + ": " + problems.front());
    // Stands until a bind replaces it, so every operation has a callable handler.
    op.handler = [method = m->name()](const Ctx&, const Message&, Done done) {
      done(NotImplemented(method));
    };
    // The size before the push is the new entry's index; the pushes below must stay together to
    // keep the vectors aligned.
    by_name_.emplace(m->full_name(), operations_.size());
    operations_.push_back(std::move(op));
    methods_.push_back(m);
    bound_.push_back(false);
  }
}

std::vector<std::string> Registry::UnboundMethods() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < methods_.size(); ++i) {
    if (!bound_[i]) out.push_back(methods_[i]->full_name());
  }
  return out;
}

std::size_t Registry::Index(std::string_view method_full_name) const {
  auto it = by_name_.find(std::string(method_full_name));
  if (it == by_name_.end()) {
    Fail("no routed method " + std::string(method_full_name) + " among the registered services");
  }
  return it->second;
}

// Types are compared by descriptor address. The reference returned points into operations_, so it
// must be used before another service is added; the caller sets bound_ itself.
Operation& Registry::Slot(std::string_view method_full_name, const pb::Descriptor* req,
                          const pb::Descriptor* res) {
  const std::size_t i = Index(method_full_name);
  const pb::MethodDescriptor* m = methods_[i];
  if (m->input_type() != req || m->output_type() != res) {
    Fail("handler of " + m->full_name() + " takes " + req->full_name() + " and returns " +
         res->full_name() + ", the contract says " + m->input_type()->full_name() + " and " +
         m->output_type()->full_name());
  }
  if (bound_[i]) Fail(m->full_name() + " bound twice");
  return operations_[i];
}

void Registry::MarkUnbounded(std::string_view method_full_name,
                             std::function<bool(const Message&)> when) {
  operations_[Index(method_full_name)].unbounded = std::move(when);
}

void Registry::MarkSmall(std::string_view method_full_name,
                         std::function<bool(const Ctx&, const Message&)> small) {
  operations_[Index(method_full_name)].small = std::move(small);
}

// Aborts without unwinding, so callers need no path for a failed lookup or check.
void Registry::Fail(const std::string& why) {
  std::fprintf(stderr, "contract registry: %s\n", why.c_str());
  std::abort();
}

}  // namespace lr::contract
