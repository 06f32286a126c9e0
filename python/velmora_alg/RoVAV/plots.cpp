#include "plots.hpp"

#include "python_ops.hpp"

namespace velmora_alg::brennik {

namespace {

void show_and_clear(const py::object& plt) {
    plt.attr("show")();
    plt.attr("clf")();
}

}  // namespace

void plot_bar(const py::object& plt, py::handle dic) {
    const py::list keys(dic.attr("keys")()), values(dic.attr("values")());
    const py::module_ builtins = py::module_::import("builtins");
    const py::object largest = builtins.attr("max")(values);
    const py::ssize_t max_value_index = py::cast<py::ssize_t>(values.attr("index")(largest));
    py::list colors;
    for (py::ssize_t i = 0; i < static_cast<py::ssize_t>(keys.size()); ++i)
        colors.append(i == max_value_index ? "red" : "blue");
    plt.attr("bar")(keys, values, py::arg("color") = colors);
    show_and_clear(plt);
}

void plot_loss(const py::object& plt, py::handle los) {
    const auto n = static_cast<py::ssize_t>(length(los));
    // A range rather than a list: a sequence that only claims a huge length
    // then fails in the plot instead of exhausting memory here.
    const py::object index = py::module_::import("builtins").attr("range")(1, n + 1);
    plt.attr("plot")(index, los);
    show_and_clear(plt);
}

}  // namespace velmora_alg::brennik
