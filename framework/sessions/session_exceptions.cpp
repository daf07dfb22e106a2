/*
 * Gives the session exceptions their message and rethrows a handled exception with a prefix,
 * keeping its kind.
 */
#include "framework/sessions/session_exceptions.h"

#include <exception>
#include <utility>

namespace rt::framework {
namespace {

// Rebuilds an exception of the framework's kinds around a finished message.
template <class Base>
class Prefixed : public Base {
 public:
  explicit Prefixed(String message) : Base(typename Base::PreparedMessage{}, std::move(message)) {}
};

}  // namespace

// The text is kept twice: as UTF-8 for what() and unchanged for Message().
EGeneralError::EGeneralError(String message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}

// ERangeError derives from EGeneralError, so it must be caught first or it would come back as a
// plain EGeneralError. Any other kind matches no handler and propagates unchanged.
void RethrowWithPrefix(StringView prefix) {
  try {
    throw;
  } catch (const ERangeError& e) {
    throw ERangeError(String(prefix) + e.Message());
  } catch (const EGeneralError& e) {
    throw EGeneralError(String(prefix) + e.Message());
  } catch (const EBrokenConnectionException& e) {
    throw Prefixed<EBrokenConnectionException>(String(prefix) + e.Message());
  } catch (const EMorvaneException& e) {
    throw Prefixed<EMorvaneException>(String(prefix) + e.Message());
  }
}

}  // namespace rt::framework
