// select_top_n_complex_numbers: keeps the n entries of largest magnitude.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numeric>
#include <vector>

#include "error_text.hpp"
#include "sparse_encoder.hpp"

namespace velmora_alg::pimbrel {

namespace {

using Complex = std::complex<double>;

// n as a count: an exact int above 0; bool, numpy integers and floats are refused.
size_t requested_count(py::handle n) {
    if (!PyLong_CheckExact(n.ptr()))
        (ErrorText() << "n must > 0 and with class int").raise(PyExc_ValueError);
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(n.ptr(), &overflow);
    if (overflow < 0 || (overflow == 0 && value <= 0))
        (ErrorText() << "n must > 0 and with class int").raise(PyExc_ValueError);
    return overflow > 0 ? static_cast<size_t>(-1) : static_cast<size_t>(value);
}

bool is_numeric_kind(char kind) { return kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f' || kind == 'c'; }

// |arr| as doubles: the modulus of complex entries, the absolute value of
// real and integer ones; other element types through numpy's abs.
std::vector<double> magnitudes(const py::array& arr) {
    std::vector<double> out(static_cast<size_t>(arr.size()));
    const char kind = arr.dtype().kind();
    if (kind == 'c') {
        const auto values = py::array_t<Complex, py::array::c_style | py::array::forcecast>::ensure(arr);
        if (!values) throw py::error_already_set();
        for (size_t k = 0; k < out.size(); ++k) out[k] = std::abs(values.data()[k]);
        return out;
    }
    py::object source = arr;
    if (!is_numeric_kind(kind)) source = py::module_::import("numpy").attr("abs")(arr);
    const auto values = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(source);
    if (!values) throw py::error_already_set();
    if (static_cast<size_t>(values.size()) != out.size()) throw py::value_error("abs(arr) changed the number of entries");
    for (size_t k = 0; k < out.size(); ++k) out[k] = std::fabs(values.data()[k]);
    return out;
}

// Whether entry a ranks before entry b: larger magnitude first, NaN above
// every number (numpy sorts it last), then the lower index.
struct LargerFirst {
    const std::vector<double>& mag;
    bool operator()(size_t a, size_t b) const {
        const double x = mag[a], y = mag[b];
        const bool nan_x = std::isnan(x), nan_y = std::isnan(y);
        if (nan_x != nan_y) return nan_x;
        if (!nan_x && x != y) return x > y;
        return a < b;
    }
};

// keep[k]: whether entry k is among the n retained ones.
std::vector<bool> retained(const std::vector<double>& mag, size_t n) {
    std::vector<bool> keep(mag.size(), true);
    if (n >= mag.size()) return keep;
    std::vector<size_t> order(mag.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(), LargerFirst{mag});
    for (size_t j = n; j < order.size(); ++j) keep[order[j]] = false;
    return keep;
}

}  // namespace

py::array keep_largest(py::handle arr, py::handle n) {
    const size_t count = requested_count(n);
    const py::module_ numpy = py::module_::import("numpy");
    const py::array source = numpy.attr("asarray")(arr);
    if (source.ndim() != 1) throw py::value_error("arr must be a one-dimensional array");
    const std::vector<bool> keep = retained(magnitudes(source), count);

    if (is_numeric_kind(source.dtype().kind())) {
        // A C-ordered copy with the other entries set to zero: the zero bit
        // pattern is 0 for every boolean, integer, float and complex type.
        py::array result = source.attr("copy")();
        auto* bytes = static_cast<char*>(result.mutable_data());
        const auto itemsize = static_cast<size_t>(result.itemsize());
        for (size_t k = 0; k < keep.size(); ++k)
            if (!keep[k]) std::memset(bytes + k * itemsize, 0, itemsize);
        return result;
    }
    // Other element types (Python objects): zeros of that type, then the
    // retained entries copied over.
    py::array result = numpy.attr("zeros")(source.attr("shape"), source.attr("dtype"));
    py::array_t<Py_ssize_t> positions(static_cast<py::ssize_t>(std::count(keep.begin(), keep.end(), true)));
    Py_ssize_t* pos = positions.mutable_data();
    for (size_t k = 0; k < keep.size(); ++k)
        if (keep[k]) *pos++ = static_cast<Py_ssize_t>(k);
    result[positions] = source[positions];
    return result;
}

}  // namespace velmora_alg::pimbrel
