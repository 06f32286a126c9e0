#include "kernel.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "encoding.hpp"
#include "host/interrupts.hpp"
#include "host/without_gil.hpp"
#include "memory_budget.hpp"
#include "python_ops.hpp"

namespace velmora_alg::wendix {

namespace {

// One encoded sample: its angles (for dist's own run when the state is not
// finite) and its state.
struct Encoded {
    SampleAngles angles;
    EncodedState state;
    bool finite;
};

class Encoder {
public:
    Encoded operator()(SampleAngles angles) {
        const EncodedState state = encoded_state(angles, work_);
        return {angles, state, is_finite(state)};
    }

private:
    velmora::StateVector work_{2};
};

// dist(x, y) for two encoded samples: the overlap, or, when a state holds NaN,
// dist's own validated run, which raises as dist does.
double fidelity(const Encoded& x, const Encoded& y) {
    if (x.finite && y.finite) return overlap_fidelity(x.state, y.state);
    const py::object value = validated_fidelity(x.angles, y.angles);
    const double v = PyFloat_AsDouble(value.ptr());
    if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return v;
}

// Whether self.dist is the class's own dist bound to self, and self.cir_real
// the class's own cir_real. A lookup that raises counts as "no": the per-entry
// calls then raise it where the loop would.
bool uses_own_methods(py::handle self, py::handle dist, const OwnMethods& own) {
    if (!PyMethod_Check(dist.ptr()) || PyMethod_GET_FUNCTION(dist.ptr()) != own.dist.ptr() ||
        PyMethod_GET_SELF(dist.ptr()) != self.ptr())
        return false;
    PyObject* cir_real = PyObject_GetAttrString(self.ptr(), "cir_real");
    if (!cir_real) {
        PyErr_Clear();
        return false;
    }
    const bool own_cir_real = cir_real == own.cir_real.ptr();
    Py_DECREF(cir_real);
    return own_cir_real;
}

// The feature values of a plain float64 array of rows with at least two
// columns (exact ndarray, aligned, native byte order), read without running
// any Python code; nothing for anything else.
std::optional<std::vector<SampleAngles>> plain_rows(py::handle obj) {
    auto& api = py::detail::npy_api::get();
    if (Py_TYPE(obj.ptr()) != api.PyArray_Type_ || !py::isinstance<py::array_t<double>>(obj)) return std::nullopt;
    const auto arr = py::reinterpret_borrow<py::array_t<double>>(obj);
    if (arr.ndim() != 2 || arr.shape(1) < 2 || !(arr.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_))
        return std::nullopt;
    const auto view = arr.unchecked<2>();
    std::vector<SampleAngles> rows;
    rows.reserve(static_cast<size_t>(view.shape(0)));
    for (py::ssize_t i = 0; i < view.shape(0); ++i) rows.push_back({view(i, 0), view(i, 1)});
    return rows;
}

// Matrices this large are filled without the GIL when no entry needs dist's
// own run; smaller ones take less time than handing the GIL over.
constexpr double unlocked_fill_entries = 1 << 20;

// Both operands plain arrays (y_rows null: Y is X): every sample encoded
// once, then the entries, row by row (the first non-finite pair raises where
// the loop would). `out` is the new matrix, len(x_rows) x len(cols).
void fill_from_rows(double* out, const std::vector<SampleAngles>& x_rows, const std::vector<SampleAngles>* y_rows) {
    Encoder encode;
    std::vector<Encoded> xs, ys;
    xs.reserve(x_rows.size());
    for (const SampleAngles& a : x_rows) xs.push_back(encode(a));
    if (y_rows) {
        ys.reserve(y_rows->size());
        for (const SampleAngles& a : *y_rows) ys.push_back(encode(a));
    }
    const std::vector<Encoded>& cols = y_rows ? ys : xs;
    const size_t b = cols.size();
    const auto fill = [&] {
        velmora::CancellationPoint cancellation;   // asked when the GIL is given away
        for (size_t i = 0; i < xs.size(); ++i, cancellation.add_work(b))
            for (size_t j = 0; j < b; ++j)
                out[i * b + j] = (!y_rows && j < i) ? out[j * b + i] : fidelity(xs[i], cols[j]);
    };
    const auto finite = [](const std::vector<Encoded>& v) {
        return std::all_of(v.begin(), v.end(), [](const Encoded& e) { return e.finite; });
    };
    if (static_cast<double>(xs.size()) * static_cast<double>(b) >= unlocked_fill_entries && finite(xs) &&
        finite(cols)) {
        // Only the vectors above and the new matrix, which no Python code can
        // reach yet, are touched.
        velmora::host::without_gil(fill);
    } else {
        fill();
    }
}

// Any other sequences: X[i] and Y[j] are read where the loop first reads them
// (Y's rows while i is 0), each converted once, and every entry is computed as
// soon as both of its samples are known.
void fill_from_sequences(double* out, py::handle X, py::handle Y, Py_ssize_t a, Py_ssize_t b) {
    // One set of samples when X is Y (and claims one length twice).
    const bool same = X.is(Y) && a == b;
    Encoder encode;
    std::vector<Encoded> cols;
    cols.reserve(static_cast<size_t>(std::min<Py_ssize_t>(b, 1 << 16)));
    for (Py_ssize_t i = 0; i < a; ++i) {
        velmora::host::check_interrupts();
        py::object x_row;
        Encoded x{};
        for (Py_ssize_t j = 0; j < b; ++j) {
            if (j == 0 && !(same && i > 0)) x_row = item(X, i);
            py::object y_row;
            if (i == 0 && !(same && j == 0)) y_row = item(Y, j);
            if (j == 0) x = (same && i > 0) ? cols[static_cast<size_t>(i)] : encode(read_sample(x_row));
            if (i == 0) cols.push_back(same && j == 0 ? x : encode(read_sample(y_row)));
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(b) + static_cast<size_t>(j);
            out[at] = (same && j < i) ? out[static_cast<size_t>(j) * static_cast<size_t>(b) + static_cast<size_t>(i)]
                                      : fidelity(x, cols[static_cast<size_t>(j)]);
        }
    }
}

// self.dist(X[i], Y[j]) for every entry, stored as numpy stores an item.
void fill_by_calls(py::array_t<double>& matrix, py::handle self, py::object dist, py::handle X, py::handle Y,
                   Py_ssize_t a, Py_ssize_t b) {
    for (Py_ssize_t i = 0; i < a; ++i)
        for (Py_ssize_t j = 0; j < b; ++j) {
            velmora::host::check_interrupts();
            if (i > 0 || j > 0) dist = checked(PyObject_GetAttrString(self.ptr(), "dist"));
            const py::object x_row = item(X, i), y_row = item(Y, j);
            const py::object value = checked(PyObject_CallFunctionObjArgs(dist.ptr(), x_row.ptr(), y_row.ptr(), nullptr));
            const py::object at = py::make_tuple(i, j);
            if (PyObject_SetItem(matrix.ptr(), at.ptr(), value.ptr()) < 0) throw py::error_already_set();
        }
}

}  // namespace

py::object kernel_matrix(py::handle self, py::handle X, py::handle Y, const OwnMethods& own) {
    const auto a = static_cast<Py_ssize_t>(length(X));
    const auto b = static_cast<Py_ssize_t>(length(Y));
    const double entries = static_cast<double>(a) * static_cast<double>(b);
    const std::string what = "a kernel matrix of " + std::to_string(a) + " x " + std::to_string(b) + " entries";
    require_memory(entries * sizeof(double) + static_cast<double>(a + b) * sizeof(Encoded), what.c_str());
    py::array_t<double> matrix({a, b});
    if (a == 0 || b == 0) return matrix;
    py::object dist = checked(PyObject_GetAttrString(self.ptr(), "dist"));
    if (!uses_own_methods(self, dist, own)) {
        fill_by_calls(matrix, self, std::move(dist), X, Y, a, b);
        return matrix;
    }
    double* out = matrix.mutable_data();
    // The rows read must match the matrix made from len(X) and len(Y) (the
    // lookups above may have run the caller's code).
    const auto rows_match = [](const auto& rows, Py_ssize_t n) { return rows.size() == static_cast<size_t>(n); };
    if (auto x_rows = plain_rows(X); x_rows && rows_match(*x_rows, a)) {
        if (X.is(Y) && a == b) {
            fill_from_rows(out, *x_rows, nullptr);
            return matrix;
        }
        if (auto y_rows = plain_rows(Y); y_rows && rows_match(*y_rows, b)) {
            fill_from_rows(out, *x_rows, &*y_rows);
            return matrix;
        }
    }
    fill_from_sequences(out, X, Y, a, b);
    return matrix;
}

}  // namespace velmora_alg::wendix
