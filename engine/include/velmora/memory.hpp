// Refusing sizes before allocating: anything that grows with an argument
// (states, gate lists, drawings, outcome tables) is checked against the
// memory this process may use, so that a request too large for the machine
// becomes an exception instead of an out-of-memory kill.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// What one request may use: three quarters of the smaller of the machine's
// physical memory and the process's address-space limit (RLIMIT_AS).
double memory_budget_bytes();

// Throws std::length_error "{what} needs {size}, more than this machine's
// memory allows" when `bytes` exceeds memory_budget_bytes().
void check_fits(double bytes, std::string_view what);

// "1.5 GiB", "12 MiB", "300 bytes": a size for messages.
std::string format_bytes(double bytes);

}  // namespace velmora
