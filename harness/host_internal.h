// host_internal.h - what the two platform halves of the host harness share.
#ifndef TESTS_SUPPORT_HOST_INTERNAL_H
#define TESTS_SUPPORT_HOST_INTERNAL_H

#include "harness/host.h"

namespace host {
namespace internal {

// The window class of the library's video parent window, released by Unload.
extern const char *const kLibraryWindowClass;

// Hands a problem to the reporter the caller set.
void ReportProblem(const std::string &problem);

// Looks up every export of library.module by decorated name; returns how
// many were found.
int LookUpExports(Library &library);

}  // namespace internal
}  // namespace host

#endif  // TESTS_SUPPORT_HOST_INTERNAL_H
