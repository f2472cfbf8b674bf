/*
 * Keeps a constant table of the real calls and a writable copy the fs layer calls through.
 */
#include "system_calls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace fs::detail {
namespace {

// Gives variadic ::open a fixed signature whose address fits the table.
int Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

const SystemCalls& RealSystemCalls() {
  static const SystemCalls calls{&Open,     &::mkostemp,  &::read,     &::write, &::fsync,
                                 &::rename, &::renameat2, &::unlinkat, &::close};
  return calls;
}

SystemCalls& Sys() {
  static SystemCalls calls = RealSystemCalls();
  return calls;
}

}  // namespace fs::detail
