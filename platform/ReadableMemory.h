// ReadableMemory: copying bytes of this process's memory that may not all be
// readable, without a fault (the crash report's dump of an object thrown by
// pointer, whose address may be anything).
#pragma once

#include <cstddef>

// Copies up to `count` bytes from `from` to `to` and returns how many were
// copied: the copy stops at the first byte that cannot be read (an unmapped
// or protected page, a null pointer), so the result is the readable run at
// the start of the range. Never faults; `to` must hold `count` bytes.
std::size_t CopyReadableMemory(const void* from, std::size_t count, void* to);
