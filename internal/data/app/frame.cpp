/*
 * Builds the refusal for an invalid command and the generic answer for a failed read.
 */
#include "internal/data/app/frame.h"

namespace lr::data::frontend {

Error InvalidCommand(std::string message) {
  return xerror::InvalidParam.ErrWithMsg(message);
}

Error ReadFailed(log::Site site, const FailLine& line, const Error& err) {
  // The kind decides only what is logged; the answer below is the same for all.
  switch (line.kind) {
    case FailLine::Kind::kMsgAndErr:
      log::Warn(site, "msg", line.msg, "err", err);
      break;
    case FailLine::Kind::kErrOnly:
      log::Warn(site, "err", err);
      break;
    case FailLine::Kind::kNone:
      break;
  }
  return xerror::InternalServerErr.Error();
}

}  // namespace lr::data::frontend
