// The regressor's Python side: scaling and reduction with scikit-learn,
// training and prediction with its SVR, the Matplotlib figure and the
// demonstration. Every library name (np, StandardScaler, PCA, SVR, plt,
// Quantum_SVR) is looked up in the module's namespace when it is used, as
// the functions of a Python module look up their globals.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::wendix {

namespace py = pybind11;

class ModuleGlobals {
public:
    explicit ModuleGlobals(py::dict names) : names_(std::move(names)) {}

    // The module's binding of `name`, else the built-in one; NameError
    // "name '{name}' is not defined" otherwise.
    py::object operator[](const char* name) const;

private:
    py::dict names_;
};

// Quantum_SVR.__init__: x standardised, then widened with zero columns to two
// features (one feature) or reduced to two principal components (more);
// sets self.x, then self.y = y unchanged.
void initialise(py::handle self, py::handle x, py::handle y, const ModuleGlobals& g);

// Quantum_SVR.get_res: a new SVR(kernel=self.k_kernel, gamma=0.1) fitted on
// (self.x, self.y); returns (its predictions for self.x, self.y).
py::tuple fit_and_predict(py::handle self, const ModuleGlobals& g);

// Quantum_SVR.show_res: a new regressor as in fit_and_predict, its
// predictions over a 30 x 30 grid spanning the two features drawn as a
// surface over the training points, then plt.show().
void show_fitted_surface(py::handle self, const ModuleGlobals& g);

// The module's demonstration: defines n_samples, n_features, X and y in
// `names` (a dict: the namespace of the main program) and shows the fitted
// surface of 100 random two-feature samples. Without a display, Matplotlib
// switches to its Agg back end first.
void run_demonstration(py::handle names, const ModuleGlobals& g);

}  // namespace velmora_alg::wendix
