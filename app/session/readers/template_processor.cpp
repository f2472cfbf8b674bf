/*
 * Keeps a reader's last error. SetError replaces it with no cause, and SetCaughtError adds the
 * cause of the exception being handled.
 */
#include "session/readers/template_processor.h"

namespace tessaron {

void ITemplateProcessor::SetError(std::string key, std::string param1, std::string param2,
                                  std::string param3) {
  error_ = ErrorRecord{std::move(key), std::move(param1), std::move(param2), std::move(param3)};
}

void ITemplateProcessor::SetCaughtError(std::string key, std::string param1) {
  error_ = ErrorRecord{std::move(key), std::move(param1), {}, {}, CaughtCause()};
}

}  // namespace tessaron
