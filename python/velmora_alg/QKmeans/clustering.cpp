#include "clustering.hpp"

#include <pybind11/numpy.h>

#include <optional>
#include <string>
#include <vector>

#include "angle_encoding.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "host/interrupts.hpp"
#include "host/without_gil.hpp"
#include "python_ops.hpp"
#include "swap_test.hpp"

namespace velmora_alg::selvaro {

namespace {

// Above this many swap tests a pass runs without the GIL.
constexpr std::size_t tests_without_gil = 2048;

// The functions of numpy that fit calls, looked up once per fit.
struct NumpyCalls {
    explicit NumpyCalls(const py::dict& module_globals)
        : np(module_globals["np"]), deepcopy(module_globals["deepcopy"]), pi(module_globals["pi"]) {}

    py::object column_mean(py::handle x) const { return np.attr("mean")(x, py::arg("axis") = 0); }
    py::object column_std(py::handle x) const { return np.attr("std")(x, py::arg("axis") = 0); }
    py::object norm(py::handle x) const { return np.attr("linalg").attr("norm")(x); }

    py::object np;
    py::object deepcopy;
    py::object pi;
};

// randn(K, c) * std + mean: K centroids around the data mean, from numpy's
// global generator.
py::object draw_centers(const NumpyCalls& calls, py::handle k, py::handle columns, py::handle std,
                        py::handle mean) {
    const py::object normal = calls.np.attr("random").attr("randn")(k, columns);
    const py::object scaled = checked(PyNumber_Multiply(normal.ptr(), std.ptr()));
    return checked(PyNumber_Add(scaled.ptr(), mean.ptr()));
}

// `abs(error - upper_error) > tol`, the loop's test, as the interpreter reads it.
bool centroids_still_moving(py::handle error, py::handle upper_error, py::handle tol) {
    const py::object change = checked(PyNumber_Absolute(subtract(error, upper_error).ptr()));
    return compare(change, tol, Py_GT);
}

[[noreturn]] void raise_too_few_clusters(py::handle k) {
    (ErrorText() << "Selvaro: the number of clusters K must be at least 1, got " << py::str(k)).raise(PyExc_ValueError);
}

// K as a count, once numpy's draw has taken it as one (a 0-d array of 0, say,
// passes the draw but still asks for no cluster).
std::size_t cluster_count(py::handle k) {
    const Py_ssize_t n = checked(PyNumber_Index(k.ptr())).cast<Py_ssize_t>();
    if (n < 1) raise_too_few_clusters(k);
    return static_cast<std::size_t>(n);
}

std::vector<std::size_t> assign(std::span<const QubitState> rows, std::span<const QubitState> centroids) {
    if (rows.size() * centroids.size() < tests_without_gil) return nearest_centroids(rows, centroids);
    return velmora::host::without_gil([&] { return nearest_centroids(rows, centroids); });
}

bool uses_every_cluster(const std::vector<std::size_t>& labels, std::size_t k) {
    std::vector<bool> used(k, false);
    std::size_t distinct = 0;
    for (std::size_t label : labels)
        if (!used[label]) {
            used[label] = true;
            ++distinct;
        }
    return distinct == k;
}

py::array_t<py::ssize_t> label_array(const std::vector<std::size_t>& labels) {
    py::array_t<py::ssize_t> out(static_cast<py::ssize_t>(labels.size()));
    auto view = out.mutable_unchecked<1>();
    for (std::size_t r = 0; r < labels.size(); ++r) view(static_cast<py::ssize_t>(r)) = static_cast<py::ssize_t>(labels[r]);
    return out;
}

// One line per fit, however many passes restarted: the fixed text, then the count.
void report_restarts(int restarts) {
    if (restarts == 0) return;
    py::print(py::str(std::string(restart_line) + " (" + std::to_string(restarts) +
                      (restarts == 1 ? " restart)" : " restarts)")));
}

// The data a fit can cluster: at least one row, every number finite (the
// column means and deviations of no rows, or of a NaN, are NaN centroids).
void check_data(py::handle data) {
    const py::object rows = item(data.attr("shape"), 0);
    if (compare(rows, py::int_(0), Py_EQ)) throw py::value_error("data must have at least one row, got none");
    require_finite_array(data, "data");
}

[[noreturn]] void raise_no_full_assignment(py::handle k) {
    (ErrorText() << "Selvaro.fit: no assignment used every one of the " << py::str(k) << " clusters: after "
                 << max_restarts << " restarts from newly drawn centroids some cluster still received no row "
                 << "(the data may have fewer than " << py::str(k) << " distinct points in its first two columns)")
        .raise(PyExc_ValueError);
}

}  // namespace

void check_cluster_count(py::handle k) {
    require_finite(k, "K");
    if (is_real_number(k) && compare(k, py::int_(1), Py_LT)) raise_too_few_clusters(k);
}

void check_tolerance(py::handle tol) {
    if (is_real_number(tol) && compare(tol, py::int_(0), Py_LT))
        (ErrorText() << "Selvaro: the tolerance tol must not be negative, got " << py::str(tol))
            .raise(PyExc_ValueError);
    // NaN would make both stop tests false and hand back the random initial
    // draw as if it were a clustering (an infinite tol is a tol above 1: the
    // draw, as asked).
    require_not_nan(tol, "tol");
}

py::object fit(py::handle self, py::handle data, const py::dict& module_globals) {
    const py::object k_object = self.attr("K");
    const py::object tol = self.attr("tol");
    check_cluster_count(k_object);
    check_tolerance(tol);
    const NumpyCalls calls(module_globals);

    const py::object columns = item(data.attr("shape"), 1);
    check_data(data);
    const py::object mean = calls.column_mean(data);
    const py::object std = calls.column_std(data);
    // Finite rows whose sums leave the doubles give infinite centroids.
    require_finite_result(mean, "the column means of data");
    require_finite_result(std, "the column deviations of data");

    py::object centers_new = calls.deepcopy(draw_centers(calls, k_object, columns, std, mean));
    py::object centers_old = calls.np.attr("zeros")(calls.np.attr("shape")(centers_new));
    py::object error = calls.norm(subtract(centers_new, centers_old));
    py::object upper_error = checked(PyNumber_Add(error.ptr(), py::int_(1).ptr()));
    py::object clusters = py::none();

    const std::size_t k = cluster_count(k_object);   // randn took it as a count
    const AngleEncoder encoder(calls.pi);
    std::optional<std::vector<QubitState>> rows;      // the data's states, read at the first pass
    int restarts = 0;
    while (centroids_still_moving(error, upper_error, tol)) {
        velmora::host::check_interrupts();
        const py::object centers = centers_new;
        if (!rows) {
            rows = encoder.row_states(data);
            // No row to assign: numpy's argmin refuses the empty distance table.
            if (rows->empty()) calls.np.attr("argmin")(calls.np.attr("array")(py::list()), py::arg("axis") = 1);
        }
        const std::vector<QubitState> centroids = encoder.leading_row_states(centers, k);
        const std::vector<std::size_t> labels = assign(*rows, centroids);

        if (!uses_every_cluster(labels, k)) {
            if (restarts == max_restarts) {
                report_restarts(restarts);
                raise_no_full_assignment(k_object);
            }
            centers_new = draw_centers(calls, k_object, columns, std, mean);
            ++restarts;
            continue;
        }
        clusters = label_array(labels);
        centers_old = calls.deepcopy(centers_new);
        for (std::size_t i = 0; i < k; ++i) {
            const py::object label = py::int_(i);
            const py::object mask = checked(PyObject_RichCompare(clusters.ptr(), label.ptr(), Py_EQ));
            const py::object members = checked(PyObject_GetItem(data.ptr(), mask.ptr()));
            const py::object centroid = calls.column_mean(members);
            if (PyObject_SetItem(centers_new.ptr(), label.ptr(), centroid.ptr()) < 0) throw py::error_already_set();
        }
        upper_error = error;
        error = calls.norm(subtract(centers_new, centers_old));
        if (compare(error, tol, Py_LT)) break;
    }
    report_restarts(restarts);
    return py::make_tuple(centers_new, clusters);
}

}  // namespace velmora_alg::selvaro
