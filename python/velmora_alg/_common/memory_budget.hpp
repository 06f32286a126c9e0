// Refusing work whose memory grows with an argument, before anything of it is
// allocated: an exception instead of an out-of-memory kill.
#pragma once

namespace velmora_alg {

// This machine's physical memory in bytes (64 GiB when the system cannot say).
double physical_memory_bytes();

// Raises MemoryError "{what} needs {x} GiB, more than this machine's memory
// allows" when `bytes` exceeds three quarters of the physical memory, the
// share the engine also allows a state vector.
void require_memory(double bytes, const char* what);

}  // namespace velmora_alg
