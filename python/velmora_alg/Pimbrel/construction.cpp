// QSpare_Code's constructor: the checks on prob_list, in their fixed order,
// then the normalised, padded distribution and its amplitudes.
#include <cmath>
#include <vector>

#include "error_text.hpp"
#include "python_ops.hpp"
#include "sparse_encoder.hpp"

namespace velmora_alg::pimbrel {

namespace {

[[noreturn]] void raise_value_error(const char* message) { (ErrorText() << message).raise(PyExc_ValueError); }

// A one-dimensional double array: every element iterates as a numpy double,
// which is a float, so the element test passes without visiting them.
bool is_plain_double_vector(py::handle obj) {
    if (!py::isinstance<py::array>(obj) || Py_TYPE(obj.ptr()) != py::detail::npy_api::get().PyArray_Type_) return false;
    const auto arr = py::reinterpret_borrow<py::array>(obj);
    return arr.ndim() == 1 && arr.dtype().kind() == 'f' && arr.itemsize() == 8;
}

// The values of the top-level elements, each of which must be a float (a
// subclass such as numpy's double included).
std::vector<double> float_elements(py::handle prob_list) {
    std::vector<double> values;
    if (is_plain_double_vector(prob_list)) {
        const auto arr = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(prob_list);
        if (!arr) throw py::error_already_set();
        values.assign(arr.data(), arr.data() + arr.size());
        return values;
    }
    for (py::handle item : py::iter(py::reinterpret_borrow<py::object>(prob_list))) {
        if (!PyFloat_Check(item.ptr())) raise_value_error("elements of prob_list should be float type");
        values.push_back(PyFloat_AS_DOUBLE(item.ptr()));
    }
    return values;
}

// numpy's sum of the values (pairwise summation), so that the tolerance test
// and the normalisation see the value numpy gives.
double numpy_sum(const std::vector<double>& values) {
    py::array_t<double> arr(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), arr.mutable_data());
    return arr.attr("sum")().cast<double>();
}

}  // namespace

void construct(py::handle self, py::handle prob_list, py::handle cut_length, py::handle mode) {
    if (prob_list.is_none()) raise_value_error("prob list should be supported");
    if (!PyList_Check(prob_list.ptr()) && !py::isinstance<py::array>(prob_list))
        raise_value_error("prob_list should be np.ndarray or list");
    if (length(prob_list) == 0) raise_value_error("at least one number in the prob_list ");
    const std::vector<double> values = float_elements(prob_list);
    // A list subclass may iterate fewer elements than its length claims.
    if (values.empty()) raise_value_error("at least one number in the prob_list ");
    for (double v : values)
        if (v < 0) raise_value_error("prob must > 0");
    const double total = numpy_sum(values);
    // Written as "not within" so that a NaN total (a NaN element) is refused
    // too, instead of turning every probability into NaN.
    if (!(std::abs(total - 1.0) <= 0.001)) {
        PyErr_SetString(PyExc_Warning, "sum of prob list should be 1");
        throw py::error_already_set();
    }

    const size_t count = values.size();
    const auto qubits_num = static_cast<long>(std::ceil(std::log2(static_cast<double>(count))));
    const size_t padded = size_t{1} << qubits_num;
    py::array_t<double> prob(static_cast<py::ssize_t>(padded));
    py::array_t<double> amp(static_cast<py::ssize_t>(padded));
    double* p = prob.mutable_data();
    double* a = amp.mutable_data();
    for (size_t k = 0; k < padded; ++k) {
        p[k] = k < count ? values[k] / total : 0.0;
        a[k] = std::sqrt(p[k]);
    }

    py::setattr(self, "prob", prob);
    py::setattr(self, "qubits_num", py::int_(qubits_num));
    py::setattr(self, "amp", amp);
    py::setattr(self, "cut", cut_length.is_none() ? py::object(py::int_(2 * qubits_num))
                                                  : py::reinterpret_borrow<py::object>(cut_length));
    py::setattr(self, "mode", mode);
}

}  // namespace velmora_alg::pimbrel
