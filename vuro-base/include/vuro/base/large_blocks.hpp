// Where the C library's allocator puts large blocks. Out of the box it maps
// a block of 128 KiB or more on its own and unmaps it when freed, but each
// such block freed raises that size to its own (and the free heap it keeps
// unreturned to twice that), for the rest of the run. One short-lived
// buffer of a few MiB, a page's picture, then has every later block up to
// that size carved from the heap, where a freed one stays with the process
// while anything above it lives: a browser kept about 4 MiB more from its
// second page on.
#pragma once

namespace vuro {

// Keeps the allocator at its first sizes for the rest of the run: every
// block from 128 KiB up is mapped alone and goes back to the system when
// freed. Call once, early; answers false where the allocator refused.
bool large_blocks_map_alone();

}  // namespace vuro
