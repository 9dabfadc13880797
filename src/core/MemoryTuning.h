#pragma once

// Process-wide memory settings, applied once at start-up before any thread starts.
namespace MemoryTuning {

// The catalogue and history lists are rebuilt whole on every reload (tens of megabytes for a large
// shop). By default the C library hands each such block straight back to the system and maps a
// fresh one next time, paying a page fault for every 4 KB touched again; on the machines measured
// that made a catalogue load two to three times slower. Keep large blocks in the heap for reuse.
void keepLargeBlocksForReuse();

} // namespace MemoryTuning
