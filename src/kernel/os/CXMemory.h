// The program-wide allocator with its two emergency reserves.  Every
// allocation of the engine, C++ new and delete included, goes through here,
// so running out of memory is noticed in one place: the first shortage
// releases a reserve and stops the running scripts, the second one is
// reported and answered with null.
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes of the two reserves, larger one released first.
constexpr size_t memLargeReserveSize = 65535;
constexpr size_t memSmallReserveSize = 16384;

// A block of size bytes, or null (size 0 gives null).  On a shortage it may
// record execution error 1, set abortPending and print "out of memory".
void *memAlloc(size_t size);
// Frees a block of memAlloc; null is ignored.
void memFree(void *block);
// The allocator behind memAlloc, with the reserve handling.
void *memAllocWithReserve(size_t size);

// Allocates each reserve that is missing (at start-up and after every
// main-loop iteration).
void memMakeReserves();
bool memLargeReserveHeld();
bool memSmallReserveHeld();

// Test hook: the next count requests of at least minimumSize bytes find
// malloc failing.  Smaller requests, such as those of the error log while a
// shortage is being handled, are served as usual.  A count of 0 switches the
// hook off.
void memFailAllocations(uint32_t count, size_t minimumSize);
