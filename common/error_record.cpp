/*
 * Names the exception being handled, for an error record's cause, by rethrowing it and catching
 * each kind in turn.
 */
#include "common/error_record.h"

#include <cstdio>
#include <exception>
#include <new>

#include "com/error_info.h"

std::string CaughtCause() {
  try {
    throw;
  } catch (const ComError& e) {
    if (!e.description().empty()) return e.description();
    char code[16];
    // E_FAIL gives "error 0x80004005", as the test expects.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.hr()));
    return std::string("error ") + code;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown failure";
  }
}
