// The allocator, its reserves, and the global operator new and delete that
// route every C++ allocation through it.
#include "CXMemory.h"

#include "CXErrorLog.h"
#include "CXGlobals.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Only plain data here: operator new runs before any constructor does.
void *largeReserve = nullptr;
void *smallReserve = nullptr;
uint32_t failCount = 0;
size_t failMinimumSize = 0;

void *tryMalloc(size_t size) {
    if (failCount > 0 && size >= failMinimumSize) {
        --failCount;
        return nullptr;
    }
    return std::malloc(size);
}

void reportOutOfMemory() { std::fprintf(stderr, "%s: out of memory\n", programPath); }

// memAllocWithReserve, telling the caller whether "out of memory" was
// printed so that operator new does not print it twice.
void *allocate(size_t size, bool &reported) {
    reported = false;
    if (size == 0) return nullptr;
    if (void *block = tryMalloc(size)) return block;
    if (largeReserve) {
        std::free(largeReserve);
        largeReserve = nullptr;
        if (size > memLargeReserveSize) {
            reportOutOfMemory();
            reported = true;
        }
        // The log's own allocation is small and finds the memory just freed.
        execFailed(1, 0, 0);
        abortPending = true;
        return tryMalloc(size);
    }
    if (smallReserve) {
        std::free(smallReserve);
        smallReserve = nullptr;
    }
    reportOutOfMemory();
    reported = true;
    return nullptr;
}

// new must not return null; a caller that can cope with a failure uses the
// nothrow form instead.
void *allocateOrAbort(size_t size) {
    bool reported = false;
    void *block = allocate(size ? size : 1, reported);
    if (block) return block;
    if (!reported) reportOutOfMemory();
    std::abort();
}

}  // namespace

void *memAllocWithReserve(size_t size) {
    bool reported = false;
    return allocate(size, reported);
}

void *memAlloc(size_t size) { return memAllocWithReserve(size); }

void memFree(void *block) { std::free(block); }

void memMakeReserves() {
    // The reserves come straight from the C library: they must not be
    // counted as requests by the test hook nor recurse into the reserve path.
    if (!largeReserve) largeReserve = std::malloc(memLargeReserveSize);
    if (!smallReserve) smallReserve = std::malloc(memSmallReserveSize);
}

bool memLargeReserveHeld() { return largeReserve != nullptr; }
bool memSmallReserveHeld() { return smallReserve != nullptr; }

void memFailAllocations(uint32_t count, size_t minimumSize) {
    failCount = count;
    failMinimumSize = minimumSize;
}

void *operator new(std::size_t size) { return allocateOrAbort(size); }
void *operator new[](std::size_t size) { return allocateOrAbort(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return memAlloc(size ? size : 1); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return memAlloc(size ? size : 1); }
void operator delete(void *block) noexcept { memFree(block); }
void operator delete[](void *block) noexcept { memFree(block); }
void operator delete(void *block, std::size_t) noexcept { memFree(block); }
void operator delete[](void *block, std::size_t) noexcept { memFree(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { memFree(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { memFree(block); }
