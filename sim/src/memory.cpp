// memory.cpp - local and global memory blocks, fixed and moveable, with lock counts.
//
// Every block is real heap memory of exactly the size asked, so that the
// address sanitizer sees an access past its end.  A fixed block's handle is
// its address; a moveable block has a small handle of its own that maps to
// the memory and is never reused.
#include "sim_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using sim::internal::NoteMisuse;
using sim::internal::ShouldFail;

enum class Heap { Local, Global };

struct Block {
    Heap heap;
    bool moveable;
    void *memory;  // null for a moveable block of size 0
    size_t size;
    int locks;  // moveable blocks only; fixed blocks are never counted as locked
};

std::map<uintptr_t, Block> g_blocks;  // by handle
// Handles of freed blocks, so that a second free or a later use is told from
// a handle that never existed.  A fixed block's address may come back from
// the heap for a new block, which then takes it out of this set.
std::set<uintptr_t> g_freed;

void Note(const char *call, const void *handle, const char *what)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s: block %p %s", call, handle, what);
    NoteMisuse(text);
}

// The live block behind a handle of that heap, or null (with the misuse noted).
Block *Find(const char *call, Heap heap, const void *handle)
{
    uintptr_t value = sim::internal::HandleValue(handle);
    auto it = g_blocks.find(value);
    if (it != g_blocks.end() && it->second.heap == heap) return &it->second;
    if (it != g_blocks.end())
        Note(call, handle, it->second.heap == Heap::Local ? "is a local block" : "is a global block");
    else if (g_freed.count(value))
        Note(call, handle, "used after it was freed");
    else
        Note(call, handle, "is not a memory block");
    return nullptr;
}

// A 32-bit process has 2 GiB of address space at most, and its heap refuses
// blocks long before that; the sim refuses them from here on, which also keeps
// a driver that reports a huge format from paging the machine through gigabytes.
const size_t kLargestBlock = size_t(64) << 20;

HANDLE Allocate(const char *call, Heap heap, UINT flags, size_t bytes)
{
    if (ShouldFail(call) || bytes >= kLargestBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // LMEM_MOVEABLE and GMEM_MOVEABLE share their value, as do the ZEROINIT flags.
    bool moveable = (flags & GMEM_MOVEABLE) != 0;
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    void *memory = nullptr;
    if (!moveable || bytes > 0) {
        memory = zero ? std::calloc(bytes, 1) : std::malloc(bytes);
        if (memory == nullptr && bytes > 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (memory == nullptr) memory = std::malloc(1);  // a fixed block of 0 bytes still has an address
    }
    uintptr_t handle = moveable ? sim::internal::NewHandleValue() : reinterpret_cast<uintptr_t>(memory);
    g_freed.erase(handle);
    g_blocks[handle] = Block{heap, moveable, memory, bytes, 0};
    return reinterpret_cast<HANDLE>(handle);
}

LPVOID Lock(const char *call, Heap heap, HANDLE handle)
{
    if (ShouldFail(call)) return nullptr;
    Block *block = Find(call, heap, handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!block->moveable) return block->memory;
    if (block->memory == nullptr) return nullptr;  // a moveable block of 0 bytes has no memory to lock
    ++block->locks;
    return block->memory;
}

// Non-zero while the block stays locked; zero once unlocked (last error 0) or
// on failure (last error set).
BOOL Unlock(const char *call, Heap heap, HANDLE handle)
{
    if (ShouldFail(call)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Block *block = Find(call, heap, handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block->moveable) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    if (block->locks == 0) {
        Note(call, handle, "unlocked while not locked");
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    --block->locks;
    SetLastError(ERROR_SUCCESS);
    return block->locks > 0;
}

// Null on success; the handle itself on failure.  A locked block is freed all
// the same, and the misuse noted: its address must not be used any more.
HANDLE Free(const char *call, Heap heap, HANDLE handle)
{
    if (handle == nullptr) return nullptr;  // freeing null does nothing, as documented
    if (ShouldFail(call)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    uintptr_t value = sim::internal::HandleValue(handle);
    auto it = g_blocks.find(value);
    if (it == g_blocks.end() || it->second.heap != heap) {
        if (it == g_blocks.end() && g_freed.count(value))
            Note(call, handle, "freed twice");
        else
            Find(call, heap, handle);
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    if (it->second.locks > 0) Note(call, handle, "freed while locked");
    std::free(it->second.memory);
    g_blocks.erase(it);
    g_freed.insert(value);
    return nullptr;
}

size_t Size(const char *call, Heap heap, HANDLE handle)
{
    ShouldFail(call);
    Block *block = Find(call, heap, handle);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

void ResetMemory()
{
    for (auto &entry : g_blocks) std::free(entry.second.memory);
    g_blocks.clear();
    g_freed.clear();
}

void CountMemory(sim::Accounts &accounts)
{
    for (const auto &entry : g_blocks) {
        const Block &block = entry.second;
        if (block.heap == Heap::Local) {
            ++accounts.localBlocks;
        } else {
            ++accounts.globalBlocks;
            accounts.globalLocks += block.locks;
        }
    }
}

sim::internal::Part g_part("memory", ResetMemory, CountMemory);

}  // namespace

extern "C" {

SIM_API HLOCAL WINAPI LocalAlloc(UINT flags, size_t bytes) { return Allocate("LocalAlloc", Heap::Local, flags, bytes); }
SIM_API LPVOID WINAPI LocalLock(HLOCAL block) { return Lock("LocalLock", Heap::Local, block); }
SIM_API BOOL WINAPI LocalUnlock(HLOCAL block) { return Unlock("LocalUnlock", Heap::Local, block); }
SIM_API HLOCAL WINAPI LocalFree(HLOCAL block) { return Free("LocalFree", Heap::Local, block); }
SIM_API size_t WINAPI LocalSize(HLOCAL block) { return Size("LocalSize", Heap::Local, block); }

SIM_API HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes)
{
    return Allocate("GlobalAlloc", Heap::Global, flags, bytes);
}
SIM_API LPVOID WINAPI GlobalLock(HGLOBAL block) { return Lock("GlobalLock", Heap::Global, block); }
SIM_API BOOL WINAPI GlobalUnlock(HGLOBAL block) { return Unlock("GlobalUnlock", Heap::Global, block); }
SIM_API HGLOBAL WINAPI GlobalFree(HGLOBAL block) { return Free("GlobalFree", Heap::Global, block); }
SIM_API size_t WINAPI GlobalSize(HGLOBAL block) { return Size("GlobalSize", Heap::Global, block); }

}  // extern "C"
