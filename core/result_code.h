// result_code.h - ResultCode, the library's own name for what its exports return.
#ifndef RIVUDAZU_RESULT_CODE_H
#define RIVUDAZU_RESULT_CODE_H

#include "rivudazu.h"

// The host header keeps its prefixed name so that no host's own ResultCode
// clashes with ours; inside the library the two are one type.
typedef RIVUDAZU_RESULT ResultCode;

#endif  // RIVUDAZU_RESULT_CODE_H
