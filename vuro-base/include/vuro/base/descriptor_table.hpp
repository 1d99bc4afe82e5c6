// The process's table of open descriptors. The kernel grows it as
// descriptors are opened past its end, and growing a table that threads
// share first waits out a read-copy-update grace period: milliseconds in
// whichever call opened the descriptor that did not fit, with nothing else
// to run meanwhile on a quiet machine. A process with one thread grows it at
// no such cost, so a program that will hold many descriptors makes room
// once, before its first thread starts.
#pragma once

namespace vuro {

// Grows this process's table to hold at least `count` descriptors (fewer
// when the process may not open that many), leaving no descriptor open.
// Answers false when the table could not be grown; only the later wait is
// then left to pay.
bool reserve_descriptor_table(int count);

}  // namespace vuro
