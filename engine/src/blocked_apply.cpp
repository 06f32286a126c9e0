#include "blocked_apply.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "index_iteration.hpp"
#include "threads.hpp"
#include "velmora/cancel.hpp"

namespace velmora {

namespace {

// The chunk follows the L2 cache of the machine it runs on, read once at first
// use: twice the L2, at most 1 MiB (2^16 amplitudes). Measured (see
// bench/notes.md): on a Xeon with 2 MiB of L2, chunks of 2^14 to 2^16
// amplitudes were within noise of each other and 2^17 was slower; on an EPYC
// with 512 KiB of L2 (and a large L3), 2^16 was fastest and a quarter of the
// L2 (2^13) up to 19% slower. Gathering a chunk streams from L3, so a chunk
// somewhat beyond L2 pays while its group of gates stays in cache.
struct Tuning {
    Qubit chunk_qubits;                      // from this core's L2 size
    Qubit min_segment_qubits = 8;            // gathered pieces of at least 4 KiB keep memory streaming
    Qubit min_blocked_qubits_serial = 17;    // one thread: smaller states sit in L2 anyway
    Qubit min_blocked_qubits_parallel = 14;  // several: one barrier per group instead of per gate
};

// The L2 size per core in bytes, 0 when the system does not say.
long l2_cache_bytes() {
    long bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
    if (bytes > 0) return bytes;
    // Some C libraries answer 0 for the sysconf query; sysfs has it too ("2048K").
    std::ifstream file("/sys/devices/system/cpu/cpu0/cache/index2/size");
    long value = 0;
    char unit = 0;
    if (file >> value) {
        file >> unit;
        bytes = value * (unit == 'K' ? 1024L : unit == 'M' ? 1024L * 1024 : 1L);
    }
    return bytes > 0 ? bytes : 0;
}

Qubit chunk_qubits_for_cache(long l2_bytes) {
    constexpr Qubit fallback = 15;           // 512 KiB when the system does not say
    if (l2_bytes <= 0) return fallback;
    const auto bytes = std::min<unsigned long>(2 * static_cast<unsigned long>(l2_bytes), 1ul << 20);
    const Qubit bits = static_cast<Qubit>(std::bit_width(bytes / sizeof(Complex)) - 1);
    return std::clamp<Qubit>(bits, 12, 16);
}

const Tuning& tuning() {
    static const Tuning t{chunk_qubits_for_cache(l2_cache_bytes())};
    return t;
}

int max_threads() {
    return engine_threads();
}

int thread_id() {
#ifdef _OPENMP
    return omp_get_thread_num();
#else
    return 0;
#endif
}

Index low_mask(Qubit bits) { return (Index{1} << bits) - 1; }

// Chunk size for n qubits on `threads` threads: the tuned size, shrunk so that
// every thread gets several chunks. 0 when blocking does not pay.
Qubit chunk_qubits_for(Qubit n, int threads) {
    const Tuning& t = tuning();
    if (n < (threads > 1 ? t.min_blocked_qubits_parallel : t.min_blocked_qubits_serial)) return 0;
    const Qubit spread = static_cast<Qubit>(std::bit_width(static_cast<unsigned>(4 * threads - 1)));
    const Qubit chunk = std::min(t.chunk_qubits, n > spread ? n - spread : 0);
    return chunk >= t.min_segment_qubits + 2 ? chunk : 0;
}

// Buffers of 2^chunk_qubits amplitudes, one per thread, left uninitialised.
class Buffers {
public:
    Buffers(int threads, Qubit chunk_qubits)
        : stride_(Index{1} << chunk_qubits),
          data_(static_cast<Complex*>(::operator new[](threads * stride_ * sizeof(Complex), std::align_val_t{64}))) {}
    ~Buffers() { ::operator delete[](data_, std::align_val_t{64}); }
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;

    Complex* of_thread(int id) { return data_ + static_cast<Index>(id) * stride_; }

private:
    Index stride_;
    Complex* data_;
};

// One group: ops [begin, end) touching the qubits in `touched`.
struct Group {
    size_t begin, end;
    Index touched;
};

class Runner {
public:
    Runner(Complex* state, Qubit n, Qubit chunk_qubits, int threads)
        : state_(state), n_(n), chunk_qubits_(chunk_qubits), threads_(threads), buffers_(threads, chunk_qubits) {}

    void run(std::span<const GateOp> ops, const Group& g);

private:
    void run_chunks(Qubit low_qubits, Index high, Qubit local_n);

    Complex* state_;
    Qubit n_, chunk_qubits_;
    int threads_;
    Buffers buffers_;
    std::vector<GateOp> local_ops_;
    std::vector<Index> segment_offsets_;
};

void Runner::run(std::span<const GateOp> ops, const Group& g) {
    // The widest run of contiguous low qubits that still fits: the chunk is
    // those low qubits plus the group's qubits above them.
    Qubit low = chunk_qubits_;
    while (low > tuning().min_segment_qubits &&
           low + static_cast<Qubit>(std::popcount(g.touched & ~low_mask(low))) > chunk_qubits_)
        --low;
    const Index high = g.touched & ~low_mask(low);
    const Qubit local_n = low + static_cast<Qubit>(std::popcount(high));

    std::array<Qubit, 64> local{};
    for (Qubit q = 0; q < low; ++q) local[q] = q;
    Qubit next = low;
    for (Index h = high; h; h &= h - 1) local[static_cast<size_t>(std::countr_zero(h))] = next++;
    local_ops_.clear();
    for (size_t k = g.begin; k < g.end; ++k) local_ops_.push_back(relabel(ops[k], local));

    segment_offsets_.assign(Index{1} << (local_n - low), 0);
    for (Index s = 0; s < segment_offsets_.size(); ++s) {
        // Deposit the bits of s onto the positions of `high`.
        Index off = 0, rest = high;
        for (Index b = s; b; b >>= 1, rest &= rest - 1)
            if (b & 1) off |= rest & ~(rest - 1);
        segment_offsets_[s] = off;
    }
    run_chunks(low, high, local_n);
}

void Runner::run_chunks(Qubit low, Index high, Qubit local_n) {
    const Index local_mask = low_mask(low) | high;
    const kernels::FixedBits outer(local_mask, 0);   // counter -> first index of a chunk
    const Index chunks = Index{1} << (n_ - local_n);
    const Index segment = Index{1} << low;
    const bool contiguous = high == 0;
    const bool parallel = threads_ > 1 && chunks > 1;
    auto run_chunk = [&](Index c) {
        const Index base = outer(c);
        if (contiguous) {
            for (const GateOp& op : local_ops_) apply_op(state_ + base, local_n, op, false);
            return;
        }
        Complex* buf = buffers_.of_thread(thread_id());
        for (Index s = 0; s < segment_offsets_.size(); ++s)
            std::memcpy(buf + s * segment, state_ + base + segment_offsets_[s], segment * sizeof(Complex));
        for (const GateOp& op : local_ops_) apply_op(buf, local_n, op, false);
        for (Index s = 0; s < segment_offsets_.size(); ++s)
            std::memcpy(state_ + base + segment_offsets_[s], buf + s * segment, segment * sizeof(Complex));
    };
    if (!parallel) {
        // No parallel region at all: in a forked child even one that its
        // `if` clause turns off would touch the parent's thread team.
        for (Index c = 0; c < chunks; ++c) run_chunk(c);
        return;
    }
#pragma omp parallel for schedule(static)
    for (Index c = 0; c < chunks; ++c) run_chunk(c);
}

}  // namespace

bool blocking_may_help(Qubit n) { return chunk_qubits_for(n, max_threads()) != 0; }

void apply_ops(Complex* state, Qubit n, std::span<const GateOp> ops) {
    const int threads = max_threads();
    const Qubit chunk_qubits = chunk_qubits_for(n, threads);
    const Index size = Index{1} << n;
    // Asked between passes over the state, never inside a parallel region.
    CancellationPoint cancellation;
    if (chunk_qubits == 0) {
        for (const GateOp& op : ops) {
            apply_op(state, n, op, true);
            cancellation.add_work(size);
        }
        return;
    }
    const Qubit min_low = tuning().min_segment_qubits;
    const Index min_low_mask = low_mask(min_low);
    std::unique_ptr<Runner> runner;
    size_t k = 0;
    while (k < ops.size()) {
        // Grow the group while its qubits above the minimum segment still fit in a chunk.
        Group g{k, k, 0};
        while (g.end < ops.size()) {
            const Index touched = g.touched | ops[g.end].touched();
            if (min_low + static_cast<Qubit>(std::popcount(touched & ~min_low_mask)) > chunk_qubits) break;
            g.touched = touched;
            ++g.end;
        }
        if (g.end - g.begin <= 1) {
            // One gate (or one too wide to block): a direct pass is as good.
            apply_op(state, n, ops[k], true);
            k = std::max(g.end, k + 1);
            cancellation.add_work(size);
            continue;
        }
        if (!runner) runner = std::make_unique<Runner>(state, n, chunk_qubits, threads);
        runner->run(ops, g);
        k = g.end;
        cancellation.add_work(size * (g.end - g.begin));
    }
}

}  // namespace velmora
