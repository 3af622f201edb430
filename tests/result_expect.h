// result_expect.h - expectations on the library's results that print them as
// a host reads them: 0x70044013 (VERR_BOARD_NOT_OPEN), or the bare number for
// a board driver status.  A result is a plain DWORD, so a printer for it
// would print every DWORD so; the expectations wrap both sides instead.
#ifndef TESTS_SUPPORT_RESULT_EXPECT_H
#define TESTS_SUPPORT_RESULT_EXPECT_H

#include "rivudazu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

struct ShownResult {
    explicit ShownResult(DWORD result) : code(result) {}
    bool operator==(const ShownResult &other) const { return code == other.code; }
    bool operator!=(const ShownResult &other) const { return code != other.code; }
    DWORD code;
};

inline void PrintTo(const ShownResult &result, std::ostream *out)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result.code));
    *out << number;
    if (const char *name = RivudazuResultName(result.code)) *out << " (" << name << ")";
}

// The two results are the same (gtest's ..._EQ with both sides printed as results).
#define EXPECT_RESULT(a, b) EXPECT_EQ(ShownResult(a), ShownResult(b))
#define ASSERT_RESULT(a, b) ASSERT_EQ(ShownResult(a), ShownResult(b))

#endif  // TESTS_SUPPORT_RESULT_EXPECT_H
