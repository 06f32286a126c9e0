#include "register_overlap.hpp"

#include <map>

#include "error_text.hpp"
#include "python_ops.hpp"

namespace velmora_alg {

namespace {

// Registers longer than this are left to the builder, which refuses them by
// their size before building; reading 2^40 elements of a range here would
// only delay that.
constexpr Py_ssize_t max_register_elements = Py_ssize_t{1} << 16;

}  // namespace

void UsedQubits::add(py::handle element) {
    if (!PyLong_Check(element.ptr())) return;
    int overflow = 0;
    const long long q = PyLong_AsLongLongAndOverflow(element.ptr(), &overflow);
    if (q == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow == 0) qubits_.push_back(q);
}

UsedQubits& UsedQubits::elements(py::handle reg, Py_ssize_t first, Py_ssize_t stop) {
    const auto n = static_cast<Py_ssize_t>(length(reg));
    if (n > max_register_elements) return *this;
    for (Py_ssize_t k = first; k < std::min(stop, n); ++k) add(item(reg, k));
    return *this;
}

UsedQubits& UsedQubits::all(py::handle reg) {
    return elements(reg, 0, static_cast<Py_ssize_t>(length(reg)));
}

UsedQubits& UsedQubits::element(py::handle reg, Py_ssize_t index) {
    add(item(reg, index));
    return *this;
}

void require_disjoint(std::initializer_list<const UsedQubits*> registers) {
    std::map<long long, const char*> owner;   // qubit -> the first register that uses it
    for (const UsedQubits* reg : registers)
        for (long long q : reg->qubits()) {
            const auto [found, first_use] = owner.emplace(q, reg->name());
            if (!first_use && found->second != reg->name())
                (ErrorText() << found->second << " and " << reg->name() << " share qubit " << q
                             << ": the registers of one circuit must not overlap")
                    .raise(PyExc_ValueError);
        }
}

}  // namespace velmora_alg
