// A qubit list that passed the register element test, ready for the engine.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "velmora/types.hpp"

namespace velmora_alg {

namespace py = pybind11;

class QubitRegister {
public:
    // The element test of the register builders (Fourier transforms, value
    // loading), on an exact list: for each position i in order,
    //   TypeError  "量子比特列表第{i}个元素必须为整数，而非{type}" for a non-integer,
    //   ValueError "量子比特索引不能为负数，第{i}个元素为{q}" for a negative one.
    // The list's type is not tested here (require_exact_list does that).
    static QubitRegister checked(py::handle list);

    size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    py::handle element(size_t k) const { return elements_[k]; }

    // The engine index of element k. An index the framework refuses (too
    // large) raises the framework's own ValueError here, when the element is
    // first used by a gate, as the gate factory would.
    velmora::Qubit qubit(size_t k) const;

private:
    std::vector<py::object> elements_;   // strong references: the list may change afterwards
    std::vector<velmora::Qubit> qubits_; // refused_index where the framework refuses the element
};

}  // namespace velmora_alg
