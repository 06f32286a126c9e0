/*
 * Drives scikit-learn, NumPy and Matplotlib through Python calls on the regressor object.
 * initialise stores a two-column self.x and self.y, and the later methods read those attributes
 * back, so it has to run first. No fitted model is kept: prediction and plotting each train a new
 * SVR through fitted_svr. Fitting and predicting call back into self.k_kernel for the kernel
 * values. Python errors travel as C++ exceptions.
 */
#include "model.hpp"

#include <cstdlib>

#include "arg_checks.hpp"
#include "finite_checks.hpp"
#include "error_text.hpp"
#include "memory_budget.hpp"
#include "python_ops.hpp"

namespace velmora_alg::wendix {

namespace {

constexpr double svr_gamma = 0.1;
// Points per axis. The surface takes 30 * 30 = 900 predictions, so with 100 training samples the
// kernel is asked for 900 x 100 entries.
constexpr int grid_points = 30;

// What an input value costs at most while scikit-learn converts, validates,
// scales or fits it: four float64 copies, and a Python int with its pointer
// while numpy converts a sequence.
constexpr double bytes_per_input_value = 4 * sizeof(double) + 40;

// A new SVR(kernel=self.k_kernel, gamma=0.1) fitted on (self.x, self.y).
py::object fitted_svr(py::handle self, const ModuleGlobals& g) {
    // k_kernel is looked up on the instance, so a replacement in a subclass or on the object
    // itself becomes the kernel.
    const py::object svr = g["SVR"](py::arg("kernel") = self.attr("k_kernel"), py::arg("gamma") = svr_gamma);
    // Each attribute is read once, so the objects checked below are the ones that reach fit.
    const py::object x = self.attr("x"), y = self.attr("y");
    require_array_memory(x, bytes_per_input_value, "training on these inputs");
    require_array_memory(y, bytes_per_input_value, "training on these targets");
    // The regressor trains on NaN targets without a word and predicts from them.
    require_finite_array(y, "y");
    svr.attr("fit")(x, y);
    return svr;
}

bool display_available() {
#if defined(__APPLE__) || defined(_WIN32)
    return true;
#else
    // X11 and Wayland announce themselves in the environment.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as no display.
        if (value && *value) return true;
    }
    return false;
#endif
}

}  // namespace

py::object ModuleGlobals::operator[](const char* name) const {
    // The dictionary gives a borrowed reference, or null without a pending error for a missing
    // name; reinterpret_borrow takes the reference the caller will own.
    PyObject* value = PyDict_GetItemString(names_.ptr(), name);
    if (value) return py::reinterpret_borrow<py::object>(value);
    const py::module_ builtins = py::module_::import("builtins");
    if (py::hasattr(builtins, name)) return builtins.attr(name);
    (ErrorText() << "name '" << name << "' is not defined").raise(PyExc_NameError);
}

void initialise(py::handle self, py::handle x_in, py::handle y, const ModuleGlobals& g) {
    const py::object scaler_x = g["StandardScaler"]();
    require_array_memory(x_in, bytes_per_input_value, "scaling these inputs");
    require_array_memory(y, bytes_per_input_value, "these targets");
    require_finite_array(y, "y");
    py::object x = scaler_x.attr("fit_transform")(x_in);
    const py::object n_columns = checked(PySequence_GetItem(x.attr("shape").ptr(), 1));
    const py::int_ one(1);
    // The comparison has three outcomes: 1, 0, or -1 with a Python error pending, which must be
    // thrown before the value is used as a condition.
    const int at_most_one = PyObject_RichCompareBool(n_columns.ptr(), one.ptr(), Py_LE);
    if (at_most_one < 0) throw py::error_already_set();
    const py::object np = g["np"];
    if (at_most_one) {
        const auto n_rows = static_cast<Py_ssize_t>(length(x));
        // One scaled column gets 2 - 1 = 1 column of zeros, so an input of shape (100, 1) is
        // stored as (100, 2).
        const py::object missing = checked(PyNumber_Subtract(py::int_(2).ptr(), n_columns.ptr()));
        const py::object column = np.attr("zeros")(py::make_tuple(n_rows, missing));
        x = np.attr("hstack")(py::make_tuple(x, column));
    } else {
        // Inputs with exactly two columns also pass through PCA and come out centred and rotated.
        // PCA needs at least as many rows as components, so a single row raises here.
        const py::object pca = g["PCA"](py::arg("n_components") = 2);
        x = pca.attr("fit_transform")(x);
    }
    // The attributes are set last, so a failure in scaling or reduction leaves the object's
    // earlier x and y in place.
    py::setattr(self, "x", x);
    py::setattr(self, "y", y);
}

py::tuple fit_and_predict(py::handle self, const ModuleGlobals& g) {
    const py::object svr = fitted_svr(self, g);
    // Predicts the training inputs themselves, so the result shows how closely the model fits its
    // data, not how it does on new samples.
    const py::object y_ppp = svr.attr("predict")(self.attr("x"));
    return py::make_tuple(y_ppp, self.attr("y"));
}

void show_fitted_surface(py::handle self, const ModuleGlobals& g) {
    const py::object svr = fitted_svr(self, g);

    const py::object np = g["np"];
    const py::object x = self.attr("x");
    const py::object first = column_of(x, 0), second = column_of(x, 1);
    const py::object x0_test = np.attr("linspace")(first.attr("min")(), first.attr("max")(), grid_points);
    const py::object x1_test = np.attr("linspace")(second.attr("min")(), second.attr("max")(), grid_points);
    // Both arrays have shape (30, 30). Raveled and paired through c_, they form a (900, 2) input
    // with one grid point per row, and the predictions are reshaped to (30, 30) to match the axes
    // of the surface.
    const py::tuple grid = np.attr("meshgrid")(x0_test, x1_test);
    if (grid.size() != 2) throw py::value_error("meshgrid of two axes did not give two arrays");
    const py::object X0_test = grid[0], X1_test = grid[1];
    const py::object pairs = py::make_tuple(X0_test.attr("ravel")(), X1_test.attr("ravel")());
    const py::object X_test = checked(PyObject_GetItem(np.attr("c_").ptr(), pairs.ptr()));
    const py::object y_pred = svr.attr("predict")(X_test).attr("reshape")(X0_test.attr("shape"));

    const py::object plt = g["plt"];
    const py::object fig = plt.attr("figure")(py::arg("figsize") = py::make_tuple(10, 7));
    const py::object ax = fig.attr("add_subplot")(111, py::arg("projection") = "3d");
    ax.attr("scatter")(column_of(x, 0), column_of(x, 1), self.attr("y"), py::arg("color") = "darkorange",
                       py::arg("label") = "data");
    ax.attr("plot_surface")(X0_test, X1_test, y_pred, py::arg("color") = "navy", py::arg("alpha") = 0.5,
                            py::arg("label") = "SVR prediction");
    ax.attr("set_xlabel")("X[:, 0]");
    ax.attr("set_ylabel")("X[:, 1]");
    ax.attr("set_zlabel")("y");
    ax.attr("set_title")("SVR with 2-Dimensional Input");
    plt.attr("show")();
}

void run_demonstration(py::handle names, const ModuleGlobals& g) {
    require_exact_dict(names, "namespace");
    const auto main_names = py::reinterpret_borrow<py::dict>(names);
    // The back end is chosen before show_res creates its figure, so that figure already belongs to
    // Agg.
    if (!display_available()) g["plt"].attr("switch_backend")("Agg");
    const py::int_ n_samples(100), n_features(2);
    main_names["n_samples"] = n_samples;
    main_names["n_features"] = n_features;
    const py::object np = g["np"];
    const py::object drawn = np.attr("random").attr("rand")(n_samples, n_features);
    // rand draws from [0, 1), so both features lie in [0, 10). The targets below are 2 sin(x0) +
    // 1.5 cos(x1), which stay within -3.5 and 3.5.
    const py::object X = checked(PyNumber_Multiply(drawn.ptr(), py::int_(10).ptr()));
    main_names["X"] = X;
    const py::object sine = checked(PyNumber_Multiply(py::int_(2).ptr(), np.attr("sin")(column_of(X, 0)).ptr()));
    const py::object cosine = checked(PyNumber_Multiply(py::float_(1.5).ptr(), np.attr("cos")(column_of(X, 1)).ptr()));
    const py::object y = checked(PyNumber_Add(sine.ptr(), cosine.ptr()));
    main_names["y"] = y;
    g["Quantum_SVR"](X, y).attr("show_res")();
}

}  // namespace velmora_alg::wendix
