#include "memory_budget.hpp"

#include <unistd.h>

#include <cstdio>

#include "error_text.hpp"

namespace velmora_alg {

double physical_memory_bytes() {
    // Asked once: sysconf is a system call.
    static const double bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || page_size <= 0) return 64.0 * (1ull << 30);
        return static_cast<double>(pages) * static_cast<double>(page_size);
    }();
    return bytes;
}

void require_memory(double bytes, const char* what) {
    if (!(bytes > 0.75 * physical_memory_bytes())) return;
    char gib[64];
    std::snprintf(gib, sizeof gib, "%.3g", bytes / (1ull << 30));
    (ErrorText() << what << " needs " << gib << " GiB, more than this machine's memory allows")
        .raise(PyExc_MemoryError);
}

}  // namespace velmora_alg
