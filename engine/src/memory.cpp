#include "velmora/memory.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace velmora {

namespace {

// Asked once: sysconf makes a system call, too slow for every tiny state.
double physical_memory_bytes() {
    static const double bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || page_size <= 0) return 64.0 * (1ull << 30);
        return static_cast<double>(pages) * static_cast<double>(page_size);
    }();
    return bytes;
}

// The address-space limit may change at any time (setrlimit), so it is read
// each time; getrlimit is cheap next to any allocation worth checking.
double address_space_limit_bytes() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return physical_memory_bytes();
    return static_cast<double>(limit.rlim_cur);
}

}  // namespace

double memory_budget_bytes() { return 0.75 * std::min(physical_memory_bytes(), address_space_limit_bytes()); }

std::string format_bytes(double bytes) {
    char buf[64];
    if (bytes >= 1024.0 * 1024.0 * 1024.0)
        std::snprintf(buf, sizeof buf, "%.3g GiB", bytes / (1024.0 * 1024.0 * 1024.0));
    else if (bytes >= 1024.0 * 1024.0)
        std::snprintf(buf, sizeof buf, "%.3g MiB", bytes / (1024.0 * 1024.0));
    else
        std::snprintf(buf, sizeof buf, "%.0f bytes", bytes);
    return buf;
}

void check_fits(double bytes, std::string_view what) {
    // Small requests fit anywhere; they skip the limit's system call.
    constexpr double always_fits = double(1 << 26);
    if (bytes <= always_fits) return;
    if (!(bytes <= memory_budget_bytes()))
        throw std::length_error(std::string(what) + " needs " + format_bytes(bytes) +
                                ", more than this machine's memory allows");
}

}  // namespace velmora
