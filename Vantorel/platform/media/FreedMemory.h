#pragma once

namespace vantorel {

// What the process's allocator does with memory the players, renderers and exports free. glibc
// gives every thread that allocates at once an arena of its own (up to eight per core) and keeps
// what is freed there for that arena alone; with mpv's and the encoders' many threads, a film
// session kept several times the memory it used resident for good.
namespace FreedMemory {

// Few arenas, blocks of a picture's size mapped on their own, so that freeing one returns it,
// and small blocks merged as they are freed, not all at once later. Set once, before the threads
// that decode start (arenas made earlier stay as they are).
void limitAllocatorArenas();

// Returns the memory freed so far to the system, on the players' teardown thread after any
// player already going; a call while one is pending joins it.
void releaseSoon();

} // namespace FreedMemory
} // namespace vantorel
