// The kernel matrix. Entries are taken in the order and in the batches of
// consecutive index pairs that the class documents; what makes it fast is how
// an entry that needs a run is sampled.
//
// The all-zero count of 1024 shots of U(y)†U(x)|0> is a Binomial(1024, p)
// draw with p = |<phi(y)|phi(x)>|^2. So each sample's state is simulated once
// (sample_states.hpp), p is an overlap of two stored states, and the count is
// drawn from that binomial with the framework's process-wide generator (the
// one velmora3.core.seed reseeds), exactly as the simulator's own sampler
// draws the count of the first basis state. Overlaps of many entries are
// computed on several threads; the draws stay in entry order on this thread,
// so a seeded call gives the same matrix however many threads ran.
#include "kernel_matrix.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "arg_checks.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "feature_map.hpp"
#include "host/interrupts.hpp"
#include "host/without_gil.hpp"
#include "python_ops.hpp"
#include "sample_states.hpp"
#include "velmora/random.hpp"
#include "velmora/sampling.hpp"
#include "velmora/state_vector.hpp"

namespace velmora_alg::halvix {

namespace {

struct Pair {
    Py_ssize_t i;
    Py_ssize_t j;
};

// Entries handed to one overlap pass when batches do not need to be kept
// apart (see run_entries): enough to keep threads busy, little memory.
constexpr std::size_t pass_size = std::size_t{1} << 16;

// Overlap work (entries times amplitudes) that pays for one more thread.
constexpr std::size_t parallel_work = std::size_t{1} << 17;

// Threads for a pass of overlap work (entries times amplitudes): one per
// parallel_work, at most one per core.
std::size_t thread_count(std::size_t work) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, std::max<std::size_t>(1, work / parallel_work));
}

// f(begin, end) over [0, count) in `threads` contiguous slices, this thread
// taking the first. Threads are started per call rather than kept in a pool:
// a process forked later (multiprocessing's default) inherits no pool that
// its copy could wait on for ever.
template <class F>
void split_over_threads(std::size_t count, std::size_t threads, const F& f) {
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    const std::size_t slice = (count + threads - 1) / threads;
    for (std::size_t k = 1; k < threads; ++k) {
        const std::size_t begin = std::min(count, k * slice), end = std::min(count, begin + slice);
        workers.emplace_back([&f, begin, end] { f(begin, end); });
    }
    f(0, std::min(count, slice));
}

py::object attr(py::handle obj, const char* name) { return checked(PyObject_GetAttrString(obj.ptr(), name)); }

Py_ssize_t as_size(py::handle obj) {
    const Py_ssize_t value = PyNumber_AsSsize_t(obj.ptr(), PyExc_OverflowError);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    return value;
}

// Steps 1.2 and 1.3: more than two dimensions are refused, one dimension is
// one sample: np.reshape(v, (-1, len(v))).
py::object sample_matrix(const py::module_& np, py::object v, const char* refusal) {
    const py::object ndim = attr(v, "ndim");
    const py::int_ two(2), one(1);
    if (compare_bool(ndim, two, Py_GT)) throw py::value_error(refusal);
    if (compare_bool(ndim, one, Py_EQ)) {
        const auto n = static_cast<Py_ssize_t>(length(v));
        v = np.attr("reshape")(v, py::make_tuple(-1, n));
    }
    return v;
}

double physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 16.0 * (1ull << 30);
    return static_cast<double>(pages) * static_cast<double>(page_size);
}

// The matrix is filled in place entry by entry: refuse one that could not
// be held before numpy reserves it (an untouched reservation succeeds and
// fails only later, when the entries are written).
void check_kernel_fits(Py_ssize_t nx, Py_ssize_t ny) {
    const double bytes = 8.0 * static_cast<double>(nx) * static_cast<double>(ny);
    if (bytes > 0.5 * physical_memory_bytes()) {
        char gib[32];
        std::snprintf(gib, sizeof gib, "%.1f", bytes / static_cast<double>(1ull << 30));
        PyErr_SetString(PyExc_MemoryError, ("a kernel matrix of " + std::to_string(nx) + " x " + std::to_string(ny) +
                                            " entries needs " + gib +
                                            " GiB, more than this machine's memory allows").c_str());
        throw py::error_already_set();
    }
}

// The (i, j) of the entries in the order of mus and nus: every i < j row by
// row when symmetric (np.triu_indices(nx, k=1)), else every (i, j) row by row
// (np.indices((nx, ny)), flattened).
class PairCursor {
public:
    PairCursor(bool symmetric, Py_ssize_t nx, Py_ssize_t ny)
        : symmetric_(symmetric), nx_(nx), ny_(ny), j_(symmetric ? 1 : 0) {}

    Pair next() {
        const Pair p{i_, j_};
        if (++j_ == (symmetric_ ? nx_ : ny_)) {
            ++i_;
            j_ = symmetric_ ? i_ + 1 : 0;
        }
        return p;
    }

private:
    bool symmetric_;
    Py_ssize_t nx_, ny_;
    Py_ssize_t i_ = 0, j_;
};

// Whether row i of x_vec and row j of y_vec are equal in every feature:
// np.all(x_i == y_j). Two exact ndarrays of one real or integer dtype are
// compared here, as values of that dtype (floats widened to double, which
// keeps every comparison, NaN and -0.0 included; integers as 64-bit
// integers); any other input goes through numpy's comparison.
class RowEquality {
public:
    RowEquality(const py::module_& np, py::handle x, py::handle y, SampleStates& x_states, SampleStates& y_states)
        : x_states_(x_states), y_states_(y_states), all_(np.attr("all")) {
        const py::object ndarray = np.attr("ndarray");
        if (!Py_IS_TYPE(x.ptr(), reinterpret_cast<PyTypeObject*>(ndarray.ptr())) ||
            !Py_IS_TYPE(y.ptr(), reinterpret_cast<PyTypeObject*>(ndarray.ptr())))
            return;
        const py::object dtype = attr(x, "dtype");
        if (!x.is(y) && !compare_bool(dtype, attr(y, "dtype"), Py_EQ)) return;
        const std::string kind = py::str(attr(dtype, "kind"));
        const Py_ssize_t itemsize = as_size(attr(dtype, "itemsize"));
        const char* target = nullptr;
        if (kind == "f" && itemsize <= 8) {
            target = "float64";
            as_double_ = true;
        } else if (kind == "i" || kind == "b" || (kind == "u" && itemsize < 8)) {
            target = "int64";
        } else if (kind == "u") {
            target = "uint64";
        } else {
            return;
        }
        columns_ = as_size(item(attr(x, "shape"), 1));
        x_words_ = words(np, x, target);
        y_words_ = x.is(y) ? x_words_ : words(np, y, target);
        native_ = true;
    }

    bool native() const { return native_; }

    bool equal(Pair p) {
        if (!native_) {
            const py::object x_i = x_states_.row(p.i);
            const py::object y_j = y_states_.row(p.j);
            const py::object same = checked(PyObject_RichCompare(x_i.ptr(), y_j.ptr(), Py_EQ));
            return truth(all_(same));
        }
        const std::uint64_t* a = x_words_->data() + p.i * columns_;
        const std::uint64_t* b = y_words_->data() + p.j * columns_;
        for (Py_ssize_t k = 0; k < columns_; ++k) {
            if (as_double_ ? std::bit_cast<double>(a[k]) != std::bit_cast<double>(b[k]) : a[k] != b[k]) return false;
        }
        return true;
    }

private:
    static std::shared_ptr<std::vector<std::uint64_t>> words(const py::module_& np, py::handle v, const char* dtype) {
        const py::array converted = np.attr("ascontiguousarray")(v, py::arg("dtype") = dtype);
        auto out = std::make_shared<std::vector<std::uint64_t>>(static_cast<std::size_t>(converted.size()));
        if (!out->empty()) std::memcpy(out->data(), converted.data(), out->size() * sizeof(std::uint64_t));
        return out;
    }

    SampleStates& x_states_;
    SampleStates& y_states_;
    py::object all_;
    bool native_ = false;
    bool as_double_ = false;
    Py_ssize_t columns_ = 0;
    std::shared_ptr<std::vector<std::uint64_t>> x_words_, y_words_;
};

// measurement_basis, "0" * _n_qbits, and how a run's counts are read with it.
class MeasurementBasis {
public:
    explicit MeasurementBasis(py::handle n_qbits) {
        // The repetition is the interpreter's; an integer count is only
        // measured, so that a huge one allocates nothing.
        const py::object np_integer = py::module_::import("numpy").attr("integer");
        if (PyLong_Check(n_qbits.ptr()) || py::isinstance(n_qbits, np_integer)) {
            const py::object count = checked(PyNumber_Index(n_qbits.ptr()));
            if (compare_bool(count, py::int_(1 << 20), Py_GT)) {
                // OverflowError where the repetition raises it, MemoryError
                // where its string could not be held; no run ever reads a key
                // this long (a state of that many qubits is refused).
                const Py_ssize_t length = as_size(count);
                if (static_cast<double>(length) > physical_memory_bytes()) {
                    PyErr_NoMemory();
                    throw py::error_already_set();
                }
                kind_ = Kind::other_length;
                return;
            }
        }
        key_ = checked(PyNumber_Multiply(py::str("0").ptr(), n_qbits.ptr()));
        kind_ = PyUnicode_CheckExact(key_.ptr()) ? Kind::zero_string : Kind::object;
    }

    // The entry of a run on n qubits whose all-zero outcome occurred count0
    // times in kernel_shots: counts[measurement_basis] / np.sum(counts), or
    // the floor value when that raises (no all-zero shot: no such key).
    double value(std::uint64_t count0, velmora::Qubit n, const py::module_& np) const {
        const double shots = static_cast<double>(kernel_shots);
        if (kind_ == Kind::zero_string && PyUnicode_GET_LENGTH(key_.ptr()) == static_cast<Py_ssize_t>(n))
            return count0 > 0 ? static_cast<double>(count0) / shots : floor_value;
        if (kind_ != Kind::object) return floor_value;
        // Not a string: look it up as the interpreter would, in counts of the
        // same shape (only outcomes that occurred).
        try {
            py::dict counts;
            if (count0 > 0) counts[py::str(std::string(n, '0'))] = py::int_(count0);
            if (count0 < kernel_shots) counts[py::str(std::string(n - 1, '0') + "1")] = py::int_(kernel_shots - count0);
            const py::object found = checked(PyObject_GetItem(counts.ptr(), key_.ptr()));
            const py::object total = np.attr("sum")(py::list(counts.attr("values")()));
            const py::object ratio = checked(PyNumber_TrueDivide(found.ptr(), total.ptr()));
            const double v = PyFloat_AsDouble(ratio.ptr());
            if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
            return v;
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_Exception)) throw;
            return floor_value;
        }
    }

private:
    enum class Kind { zero_string, other_length, object };
    Kind kind_ = Kind::zero_string;
    py::object key_;
};

// What every run of one call shares: the qubits of QProg(_n_qbits), made at
// the first entry that needs a run, and the state-size test of that run.
class RunContext {
public:
    RunContext(py::handle n_qbits, const MeasurementBasis& basis) : n_qbits_(n_qbits), basis_(basis) {}

    void prepare() {
        if (n_) return;
        n_ = velmora::bind::to_qubit(n_qbits_, "number of qubits");
        q_ = QubitSource::of_program(*n_);
    }
    // A run on n qubits first makes their state: refused, as the simulator
    // refuses it, when it would not fit. Tested once its first circuit is built.
    void check_state_size() {
        if (size_checked_) return;
        velmora::check_state_fits(*n_);
        size_checked_ = true;
    }

    velmora::Qubit n() const { return *n_; }
    const QubitSource& qubits() const { return q_; }
    const MeasurementBasis& basis() const { return basis_; }

private:
    py::handle n_qbits_;
    const MeasurementBasis& basis_;
    std::optional<velmora::Qubit> n_;
    QubitSource q_ = QubitSource::of_program(0);
    bool size_checked_ = false;
};

class KernelFiller {
public:
    KernelFiller(const py::module_& np, double* kernel, Py_ssize_t ny, bool symmetric, SampleStates& x_states,
                 SampleStates& y_states, RunContext& context)
        : np_(np), kernel_(kernel), ny_(ny), symmetric_(symmetric), x_states_(x_states), y_states_(y_states),
          context_(context) {}

    void set(Pair p, double value) {
        kernel_[p.i * ny_ + p.j] = value;
        if (symmetric_) kernel_[p.j * ny_ + p.i] = value;
    }

    // Runs the entries in order, as one circuit after another would: the
    // first entry whose circuit cannot be built or run raises, and entries
    // before it are filled (the caller drops the matrix anyway).
    void run_entries(const std::vector<Pair>& entries) {
        if (entries.empty()) return;
        // Build the states the entries need, in entry order, up to the first
        // that fails; its exception is raised once the entries before it ran.
        std::size_t limit = entries.size();
        const SampleStates* failed = nullptr;
        Py_ssize_t failed_row = 0;
        for (std::size_t t = 0; t < entries.size(); ++t) {
            velmora::host::check_interrupts();
            context_.prepare();
            const Pair p = entries[t];
            if (!x_states_.ensure(p.i, context_.qubits(), context_.n())) {
                failed = &x_states_, failed_row = p.i, limit = t;
                break;
            }
            if (!y_states_.ensure(p.j, context_.qubits(), context_.n())) {
                failed = &y_states_, failed_row = p.j, limit = t;
                break;
            }
            context_.check_state_size();
        }

        const std::size_t width = 2 * static_cast<std::size_t>(limit ? context_.n() : 0);
        probabilities_.resize(limit);
        const auto overlaps = [&](std::size_t begin, std::size_t end) {
            velmora::CancellationPoint cancellation;   // asked on the calling thread's share
            for (std::size_t t = begin; t < end; ++t) {
                cancellation.add_work(width);
                const Pair p = entries[t];
                probabilities_[t] = squared_overlap(x_states_.state(p.i), y_states_.state(p.j), width);
            }
        };
        const std::size_t threads = thread_count(limit * width);
        if (threads > 1) {
            // The states and the buffer are this call's own.
            velmora::host::without_gil([&] { split_over_threads(limit, threads, overlaps); });
        } else {
            overlaps(0, limit);
        }

        counts_.resize(limit);
        draw_counts(limit);
        for (std::size_t t = 0; t < limit; ++t) set(entries[t], context_.basis().value(counts_[t], context_.n(), np_));
        if (failed) failed->raise_error(failed_row);
    }

private:
    // The all-zero count of each run, drawn in entry order. A distribution
    // that is not finite (a NaN or infinite angle) is refused by the
    // simulator's sampler with its own message.
    void draw_counts(std::size_t limit) {
        for (std::size_t t = 0; t < limit; ++t) {
            if (!std::isfinite(probabilities_[t])) {
                const double probs[1] = {probabilities_[t]};
                velmora::Random unused(0);
                (void)velmora::sample_histogram(probs, kernel_shots, unused);
            }
        }
        velmora::draw_binomials_shared(std::span(probabilities_).first(limit), kernel_shots,
                                       std::span(counts_).first(limit));
    }

    const py::module_& np_;
    double* kernel_;
    Py_ssize_t ny_;
    bool symmetric_;
    SampleStates& x_states_;
    SampleStates& y_states_;
    RunContext& context_;
    std::vector<double> probabilities_;
    std::vector<std::uint64_t> counts_;
};

// Step 7: clip negative eigenvalues, with the symmetric solver, whose
// eigenvectors are orthonormal, so that U diag(max(0, D)) U^T is the
// clipped matrix.
py::object clip_negative_eigenvalues(const py::module_& np, const py::object& kernel) {
    const py::tuple decomposition = np.attr("linalg").attr("eigh")(kernel);
    const py::object eigenvalues = decomposition[0];
    const py::object eigenvectors = decomposition[1];
    const py::object clipped = np.attr("diag")(np.attr("maximum")(0, eigenvalues));
    const py::object left = checked(PyNumber_MatrixMultiply(eigenvectors.ptr(), clipped.ptr()));
    const py::object transposed = eigenvectors.attr("transpose")();
    return checked(PyNumber_MatrixMultiply(left.ptr(), transposed.ptr()));
}

}  // namespace

py::object evaluate_kernel(py::handle self, py::handle x_in, py::handle y_in) {
    const py::module_ np = py::module_::import("numpy");
    const py::object ndarray = np.attr("ndarray");

    // 1. Inputs.
    py::object x = py::isinstance(x_in, ndarray) ? py::reinterpret_borrow<py::object>(x_in)
                                                  : py::object(np.attr("asarray")(x_in));
    py::object y = py::reinterpret_borrow<py::object>(y_in);
    if (!y.is_none() && !py::isinstance(y, ndarray)) y = np.attr("asarray")(y);
    x = sample_matrix(np, x, "x_vec must be a 1D or 2D array");
    if (!y.is_none()) {
        y = sample_matrix(np, y, "y_vec must be a 1D or 2D array");
        const py::object x_columns = item(attr(x, "shape"), 1);
        const py::object y_columns = item(attr(y, "shape"), 1);
        if (compare_bool(x_columns, y_columns, Py_NE))
            (ErrorText() << "x_vec and y_vec have incompatible dimensions.\nx_vec has " << str_of(x_columns)
                         << " dimensions, but y_vec has " << str_of(y_columns) << ".")
                .raise(PyExc_ValueError);
    }

    // 2. Symmetry.
    bool symmetric = true;
    if (y.is_none())
        y = x;
    else
        symmetric = truth(np.attr("array_equal")(x, y));

    // 3. The matrix, zeros.
    const Py_ssize_t nx = as_size(item(attr(x, "shape"), 0));
    const Py_ssize_t ny = as_size(item(attr(y, "shape"), 0));
    check_kernel_fits(nx, ny);
    py::array_t<double> kernel_array = np.attr("zeros")(py::make_tuple(nx, ny));
    double* kernel = kernel_array.mutable_data();

    // 4. The entries to compute.
    Py_ssize_t n_entries = 0;
    if (symmetric) {
        for (Py_ssize_t i = 0; i < nx; ++i) kernel[i * ny + i] = 1.0;
        n_entries = nx * (nx - 1) / 2;
    } else {
        n_entries = nx * ny;
    }

    // 5. measurement_basis.
    const py::object n_qbits = attr(self, "_n_qbits");
    const MeasurementBasis basis(n_qbits);

    // 6. Batches: range(0, P, B) raises for a B of 0 or of no integer type; a
    // negative B gives no batch.
    const py::object batch_size = attr(self, "_batch_size");
    (void)checked(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyRange_Type), "nnO", Py_ssize_t{0}, n_entries,
                                        batch_size.ptr()));
    const py::object step = checked(PyNumber_Index(batch_size.ptr()));
    if (n_entries > 0 && compare_bool(step, py::int_(0), Py_GT)) {
        const Py_ssize_t batch = compare_bool(step, py::int_(n_entries), Py_GT) ? n_entries : as_size(step);
        SampleStates x_states(x, nx, false);
        SampleStates y_states(y, ny, true);
        RowEquality equality(np, x, y, x_states, y_states);
        RunContext context(n_qbits, basis);
        KernelFiller filler(np, kernel, ny, symmetric, x_states, y_states, context);
        // numpy's comparison may raise, and a batch compares all its rows
        // before it runs any entry, so batches are kept as they are. The
        // comparison made here raises nothing: entries then go in passes of
        // the size that suits the overlap threads, with the same outcome.
        const Py_ssize_t pass = equality.native() ? static_cast<Py_ssize_t>(pass_size) : batch;
        PairCursor cursor(symmetric, nx, ny);
        std::vector<Pair> pending;
        for (Py_ssize_t start = 0; start < n_entries; start += pass) {
            velmora::host::check_interrupts();
            const Py_ssize_t end = std::min(start + pass, n_entries);
            pending.clear();
            for (Py_ssize_t k = start; k < end; ++k) {
                const Pair p = cursor.next();
                if (equality.equal(p))
                    filler.set(p, 1.0);
                else
                    pending.push_back(p);
            }
            filler.run_entries(pending);
        }
    }

    // 7. Symmetric: no negative eigenvalue.
    if (symmetric) return clip_negative_eigenvalues(np, kernel_array);
    return kernel_array;
}

}  // namespace velmora_alg::halvix
