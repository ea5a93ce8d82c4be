#pragma once

namespace velmora {

// Call first thing in main(). Downloads run on short-lived worker threads; glibc gives each
// such thread a memory arena of its own and keeps what it freed, so resident memory grows run
// after run while the live heap stays flat. One shared arena keeps it flat; the downloads wait
// on the network, not on the allocator, so it costs no measurable speed.
void limitAllocatorArenas();

// Returns memory that was freed but kept by the allocator to the system.
void releaseFreedMemory();

} // namespace velmora
