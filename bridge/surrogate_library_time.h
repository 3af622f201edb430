// surrogate_library_time.h - how long the library itself took in the calls
// the test build of the surrogate made, for the benchmark: it sets a bridged
// call beside the channel's bare round trip, and the library's own work in
// the call is not the bridge's.  The test surrogate adds each call's time
// (its performance counter around the call) to a record in shared memory
// named after the host process; the benchmark reads it before and after a
// timed batch, outside the timing, and no frame carries it, so the shipped
// surrogate and the protocol know nothing of it.  A host has one surrogate
// making calls at a time, and the record changes only while it makes one:
// read between calls, it holds still.
#ifndef RIVUDAZU_BRIDGE_SURROGATE_LIBRARY_TIME_H
#define RIVUDAZU_BRIDGE_SURROGATE_LIBRARY_TIME_H

#include <cstdint>
#include <cstdio>

namespace bridge {

// The same layout in the 32-bit surrogate and the 64-bit benchmark.
struct LibraryTime {
    int64_t frequency;  // the surrogate's performance counter ticks per second
    int64_t ticks;      // inside the library's exports, over every call made
    int64_t calls;
};
static_assert(sizeof(LibraryTime) == 24, "the two ends share this record");

// The record's file mapping for the surrogate of the host process hostId.
constexpr size_t kLibraryTimeNameBytes = 64;
inline void LibraryTimeName(uint32_t hostId, char (&name)[kLibraryTimeNameBytes])
{
    std::snprintf(name, sizeof name, "Local\\Rivudazu.test.library-time.%lu", static_cast<unsigned long>(hostId));
}

}  // namespace bridge

#endif  // RIVUDAZU_BRIDGE_SURROGATE_LIBRARY_TIME_H
