#include "preprocessing.hpp"

#include "python_ops.hpp"

namespace velmora_alg::tarnel {

CentredData centre(py::handle x) {
    const py::module_ np = py::module_::import("numpy");
    const auto [n_samples, n_features] = unpack_pair(py::getattr(x, "shape"));
    // One numpy mean per column, over the column view: the same summation
    // (and so the same last bits) as numpy's mean of that column.
    py::list means;
    const py::object all_rows = checked(PySlice_New(nullptr, nullptr, nullptr));
    for (py::handle i : py::module_::import("builtins").attr("range")(n_features)) {
        const py::object column = checked(PyObject_GetItem(x.ptr(), py::make_tuple(all_rows, i).ptr()));
        means.append(np.attr("mean")(column));
    }
    const py::object mean = np.attr("array")(means);
    CentredData out;
    out.norm_x = checked(PyNumber_Subtract(x.ptr(), mean.ptr()));
    out.covariance_matrix = np.attr("dot")(py::getattr(out.norm_x, "T"), out.norm_x);
    return out;
}

}  // namespace velmora_alg::tarnel
