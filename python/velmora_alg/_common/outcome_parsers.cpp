/*
 * Checks measurement probabilities given as a dictionary or a list and returns either a shallow
 * copy or the most probable entries. Each parser runs its checks in a fixed order, types, then
 * contents and size, then the total, then the selection bound, and the first failure raises.
 * Selections are sorted in C++ on doubles when that gives the order Python would give; otherwise
 * the whole sort goes to Python's sorted. Both routes return the caller's own value objects, never
 * converted doubles.
 */
#include "outcome_parsers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "arg_checks.hpp"
#include "error_text.hpp"
#include "python_ops.hpp"

namespace velmora_alg {

namespace {

constexpr double normalisation_tolerance = 1e-06;

py::object builtin(const char* name) { return py::module_::import("builtins").attr(name); }

// --- the tests both parsers share ----------------------------------------------

void require_argument_types(py::handle result, PyTypeObject* result_type, py::handle qubit_list,
                            py::handle select_max) {
    require_exact_type(result, result_type, "result");
    require_exact_list(qubit_list, "qubit_list");
    require_exact_int(select_max, "select_max");
}

// abs(total - 1.0) < 1e-06, strictly, in the interpreter's arithmetic: a float
// total in doubles, anything else through its own operators.
void require_normalised(py::handle total) {
    bool normalised;
    if (PyFloat_CheckExact(total.ptr())) {
        // A NaN total fails this comparison and is refused, which is how a NaN that passed the
        // element check of a list is caught.
        normalised = std::fabs(PyFloat_AS_DOUBLE(total.ptr()) - 1.0) < normalisation_tolerance;
    } else {
        const py::float_ one(1.0), tolerance(normalisation_tolerance);
        // An integer total of 1 gives 1 - 1.0 = 0.0 and passes. A type that cannot be subtracted
        // from or compared with a float raises its own error here.
        const py::object difference = checked(PyNumber_Subtract(total.ptr(), one.ptr()));
        const py::object distance = checked(PyNumber_Absolute(difference.ptr()));
        normalised = truth(checked(PyObject_RichCompare(distance.ptr(), tolerance.ptr(), Py_LT)));
    }
    if (!normalised)
        (ErrorText() << "测量概率总和为" << str_of(total) << "，不符合归一化条件（应为1.0）").raise(PyExc_ValueError);
}

// Whether a selection was asked for; raises when it is out of [-1, max_possible].
bool selection_asked(py::handle select_max, py::handle max_possible) {
    const py::int_ minus_one(-1);
    // -1 means no selection and has to be handled before the range test, so that a false return
    // tells the caller to copy.
    if (compare_bool(select_max, minus_one, Py_EQ)) return false;
    if (compare_bool(select_max, minus_one, Py_LT) || compare_bool(select_max, max_possible, Py_GT))
        (ErrorText() << "select_max必须在[-1, " << str_of(max_possible) << "]范围内，实际传入" << str_of(select_max))
            .raise(PyExc_ValueError);
    return true;
}

// How many entries a selection keeps: select_max (0 <= select_max <= 2^n), at most `available`.
size_t selection_size(py::handle select_max, size_t available) {
    int overflow = 0;
    const long long wanted = PyLong_AsLongLongAndOverflow(select_max.ptr(), &overflow);
    // On overflow the converted value is -1, so the flag is tested first. The cast to unsigned
    // relies on selection_asked having refused negatives. A select_max of 8 with 3 entries keeps
    // 3.
    if (overflow > 0 || static_cast<unsigned long long>(wanted) >= available) return available;
    return static_cast<size_t>(wanted);
}

// sorted(items, key=f) with f(item) = (-item[0 or 1], item[1 or 0]): the
// interpreter's own sort, for values that are not plain floats.
py::list sorted_by_negated(py::handle items, int value_position) {
    // Dictionary items are (key, value) pairs, so the value is at 1 and the key breaks ties; list
    // pairs are (value, index), so the value is at 0 and the index breaks ties.
    const int tie_position = 1 - value_position;
    const py::cpp_function key([value_position, tie_position](py::handle item) {
        // Negating the value puts the largest first while ties still ascend; reversing the whole
        // sort would reverse the ties too. A value that cannot be negated raises out of the sort.
        const py::object negated = checked(PyNumber_Negative(PyTuple_GET_ITEM(item.ptr(), value_position)));
        return py::make_tuple(negated, py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(item.ptr(), tie_position)));
    });
    return builtin("sorted")(items, py::arg("key") = key);
}

// The value of a plain number as a double, when the interpreter's ordering of
// the negated values is that of the doubles: floats (NaN excluded), and ints
// that a double holds exactly.
std::optional<double> plain_value(py::handle value) {
    if (PyFloat_CheckExact(value.ptr())) {
        const double v = PyFloat_AS_DOUBLE(value.ptr());
        // NaN compares false with everything, which breaks the strict weak ordering std::sort
        // requires. One such value sends the whole selection to Python's sort.
        if (std::isnan(v)) return std::nullopt;
        return v;
    }
    if (PyLong_CheckExact(value.ptr()) || PyBool_Check(value.ptr())) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        // Beyond 2^53 neighbouring integers can share a double: 2^53 + 1 would round to 2^53 and
        // create a tie that Python does not see.
        constexpr long long exact_limit = 1LL << 53;
        if (overflow == 0 && v >= -exact_limit && v <= exact_limit) return static_cast<double>(v);
    }
    return std::nullopt;
}

// Sorts the first `keep` entries into place; a full sort when most are kept.
template <typename Entry, typename Before>
void sort_front(std::vector<Entry>& entries, size_t keep, Before before) {
    // With 1000 entries the limit is 125, so keeping 124 sorts partially and keeping 125 sorts
    // fully. Below 8 entries the limit is 0 and the sort is full. Neither algorithm is stable, so
    // the comparator must itself settle ties for both to give the same front.
    if (keep < entries.size() / 8)
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(keep), entries.end(), before);
    else
        std::sort(entries.begin(), entries.end(), before);
}

// --- the dictionary -------------------------------------------------------------

// A key of "0" and "1" only; the empty string passes.
bool is_binary_key(py::handle key) {
    if (!PyUnicode_Check(key.ptr())) return false;
    const int kind = PyUnicode_KIND(key.ptr());
    const void* data = PyUnicode_DATA(key.ptr());
    const Py_ssize_t length = PyUnicode_GET_LENGTH(key.ptr());
    for (Py_ssize_t j = 0; j < length; ++j) {
        const Py_UCS4 c = PyUnicode_READ(kind, data, j);
        if (c != '0' && c != '1') return false;
    }
    return true;
}

// Goes through PyObject_Format, so the object's own __format__ chooses the text, and whatever that
// raises replaces the intended error.
py::str formatted(py::handle obj) {
    const py::str empty("");
    return py::reinterpret_steal<py::str>(checked(PyObject_Format(obj.ptr(), empty.ptr())).release());
}

// A complete pass of its own before the lengths are looked at: with two qubits and the keys "0"
// and "0a", the TypeError for "0a" is raised even though "0" is too short.
void require_binary_keys(py::handle result) {
    for (py::handle key : result)
        if (!is_binary_key(key))
            (ErrorText() << "result的键必须是二进制字符串（如'0110'），而非" << formatted(key)).raise(PyExc_TypeError);
}

void require_key_lengths(py::handle result, Py_ssize_t n_qubits) {
    for (py::handle key : result) {
        // A str subclass may define its own __len__, so the size call can fail and its error is
        // passed on.
        const Py_ssize_t key_length = PyObject_Size(key.ptr());
        if (key_length < 0) throw py::error_already_set();
        if (key_length != n_qubits)
            (ErrorText() << "二进制字符串'" << formatted(key) << "'长度为" << key_length << "，与量子比特数量" << n_qubits
                         << "不匹配")
                .raise(PyExc_ValueError);
    }
}

// A sortable view of one dictionary item. It owns no references, so it must not outlive the list
// of items it was made from.
struct DictEntry {
    double value;
    PyObject* key;     // borrowed from `items`
    PyObject* item;    // the (key, value) pair, borrowed from `items`
};

// The first `keep` items sorted by (-value, key) in C++, when every key is an
// exact str and every value a plain number; nothing otherwise.
std::optional<std::vector<PyObject*>> sorted_plain_items(const py::list& items, size_t keep) {
    std::vector<DictEntry> entries;
    entries.reserve(items.size());
    for (py::handle item : items) {
        PyObject* key = PyTuple_GET_ITEM(item.ptr(), 0);
        const auto value = plain_value(PyTuple_GET_ITEM(item.ptr(), 1));
        // A str subclass could define its own ordering, which PyUnicode_Compare would ignore, so
        // only exact str keys are sorted here.
        if (!value || !PyUnicode_CheckExact(key)) return std::nullopt;
        entries.push_back({*value, key, item.ptr()});
    }
    sort_front(entries, keep, [](const DictEntry& a, const DictEntry& b) {
        if (a.value != b.value) return a.value > b.value;
        // Keys of one dictionary are distinct, so equal values are always separated and the order
        // is total.
        return PyUnicode_Compare(a.key, b.key) < 0;
    });
    std::vector<PyObject*> sorted;
    sorted.reserve(keep);
    for (size_t k = 0; k < keep; ++k) sorted.push_back(entries[k].item);
    return sorted;
}

// The result is filled in ranking order, and since dictionaries keep insertion order, iterating
// over it gives the most probable entry first.
py::dict select_dict_entries(py::handle result, py::handle select_max) {
    // A snapshot that owns the pairs: the borrowed pointers in the C++ sort depend on it, and
    // Python code run by the fallback sort cannot change what is being sorted.
    const py::list items = py::reinterpret_steal<py::list>(checked(PyDict_Items(result.ptr())).release());
    const size_t keep = selection_size(select_max, items.size());
    py::dict selected;
    auto insert = [&](py::handle item) {
        if (PyDict_SetItem(selected.ptr(), PyTuple_GET_ITEM(item.ptr(), 0), PyTuple_GET_ITEM(item.ptr(), 1)) < 0)
            throw py::error_already_set();
    };
    if (const auto plain = sorted_plain_items(items, keep)) {
        for (size_t k = 0; k < keep; ++k) insert((*plain)[k]);
    } else {
        const py::list sorted = sorted_by_negated(items, 1);
        for (size_t k = 0; k < keep; ++k) insert(sorted[k]);
    }
    return selected;
}

// --- the list ----------------------------------------------------------------

// prob is an int or float (subclasses included) and neither below the integer
// 0 nor above the integer 1; a NaN passes.
bool is_probability(py::handle prob) {
    if (PyFloat_CheckExact(prob.ptr())) {
        const double v = PyFloat_AS_DOUBLE(prob.ptr());
        // Both tests are negated so that NaN gets through; require_normalised deals with it later.
        return !(v < 0.0) && !(v > 1.0);
    }
    if (PyLong_CheckExact(prob.ptr()) || PyBool_Check(prob.ptr())) {
        int overflow = 0;
        const long v = PyLong_AsLongAndOverflow(prob.ptr(), &overflow);
        // Only the integers 0 and 1, or False and True, can pass. An integer too large for a long
        // sets the overflow flag and is refused without raising OverflowError.
        return overflow == 0 && v >= 0 && v <= 1;
    }
    if (!PyLong_Check(prob.ptr()) && !PyFloat_Check(prob.ptr())) return false;
    // Reached by subclasses of int and float only, whose own comparison operators decide and may
    // raise.
    const py::int_ zero(0), one(1);
    return !compare_bool(prob, zero, Py_LT) && !compare_bool(prob, one, Py_GT);
}

void require_probabilities(py::handle result) {
    // Read live: a subclass's comparison is the caller's code.
    for (Py_ssize_t idx = 0; idx < PyList_GET_SIZE(result.ptr()); ++idx) {
        // Holds a reference of its own, because a comparison in caller code could remove the
        // element from the list while it is still being tested.
        const py::object prob = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(result.ptr(), idx));
        if (!is_probability(prob))
            (ErrorText() << "result的元素必须是[0,1]范围内的数字，索引" << idx << "对应值为" << str_of(prob))
                .raise(PyExc_TypeError);
    }
}

void require_list_length(py::handle result, Py_ssize_t n_qubits) {
    const Py_ssize_t result_length = PyList_GET_SIZE(result.ptr());
    // The bound on n_qubits keeps the shift within Py_ssize_t, and && makes sure it is tested
    // first. Three qubits need 1 << 3 = 8 elements.
    const bool matches = n_qubits < 62 && result_length == (Py_ssize_t{1} << n_qubits);
    if (matches) return;
    // Python integers give the exact expected length for the message even when 2^n does not fit a
    // machine word.
    const py::object expected_length = checked(PyNumber_Lshift(py::int_(1).ptr(), py::int_(n_qubits).ptr()));
    (ErrorText() << "结果列表长度为" << result_length << "，与量子比特数量" << n_qubits << "不匹配（应为"
                 << str_of(expected_length) << "）")
        .raise(PyExc_ValueError);
}

// One list element reduced to its double, with its position kept so that the original object can
// be fetched after sorting.
struct ListEntry {
    double value;
    Py_ssize_t index;
};

// Indices sorted by (-value, index) in C++, when every element is a plain number.
std::optional<std::vector<Py_ssize_t>> sorted_plain_indices(py::handle result, size_t keep) {
    const Py_ssize_t n = PyList_GET_SIZE(result.ptr());
    std::vector<ListEntry> entries;
    entries.reserve(static_cast<size_t>(n));
    for (Py_ssize_t k = 0; k < n; ++k) {
        const auto value = plain_value(PyList_GET_ITEM(result.ptr(), k));
        if (!value) return std::nullopt;
        entries.push_back({*value, k});
    }
    const auto before = [](const ListEntry& a, const ListEntry& b) {
        // Indices are unique, so ties are always settled. For [0.2, 0.5, 0.2, 0.1] and keep 2 the
        // order is 1, 0, giving 0.5 and then the first 0.2.
        return a.value != b.value ? a.value > b.value : a.index < b.index;
    };
    // Taken before the sort but still valid after it, since sorting moves values without
    // reallocating. It relies on keep being at most the list length, which selection_size ensures.
    const auto kept_end = entries.begin() + static_cast<std::ptrdiff_t>(keep);
    sort_front(entries, keep, before);
    std::vector<Py_ssize_t> order;
    order.reserve(keep);
    for (auto it = entries.begin(); it != kept_end; ++it) order.push_back(it->index);
    return order;
}

py::list select_list_values(py::handle result, py::handle select_max) {
    const size_t keep = selection_size(select_max, static_cast<size_t>(PyList_GET_SIZE(result.ptr())));
    py::list selected;
    if (const auto plain = sorted_plain_indices(result, keep)) {
        selected = py::reinterpret_steal<py::list>(checked(PyList_New(static_cast<Py_ssize_t>(keep))).release());
        // PyList_SET_ITEM takes over a reference, while the source list keeps its own, hence the
        // new one for each element. The slots of a fresh list are null until set, so all keep of
        // them must be filled.
        for (size_t k = 0; k < keep; ++k)
            PyList_SET_ITEM(selected.ptr(), static_cast<Py_ssize_t>(k), Py_NewRef(PyList_GET_ITEM(result.ptr(), (*plain)[k])));
        return selected;
    }
    py::list indexed;
    // Pairs each value with its position, so that Python's sort can break ties by index as the C++
    // one does.
    for (Py_ssize_t k = 0; k < PyList_GET_SIZE(result.ptr()); ++k)
        indexed.append(py::make_tuple(py::reinterpret_borrow<py::object>(PyList_GET_ITEM(result.ptr(), k)), k));
    const py::list sorted = sorted_by_negated(indexed, 0);
    for (size_t k = 0; k < keep; ++k) selected.append(PyTuple_GET_ITEM(sorted[k].ptr(), 0));
    return selected;
}

}  // namespace

py::dict parse_result_dict(py::handle result, py::handle qubit_list, py::handle select_max) {
    require_argument_types(result, &PyDict_Type, qubit_list, select_max);
    require_binary_keys(result);
    const Py_ssize_t n_qubits = PyList_GET_SIZE(qubit_list.ptr());
    require_key_lengths(result, n_qubits);
    // Runs after the key checks, so a malformed key is reported before any addition of the
    // caller's values takes place.
    require_normalised(builtin_sum(result.attr("values")()));
    // The bound is 2^n and not the number of entries present: for two qubits and a dictionary of
    // two entries, select_max 4 is accepted and returns both.
    const py::object max_possible = checked(PyNumber_Lshift(py::int_(1).ptr(), py::int_(n_qubits).ptr()));
    if (!selection_asked(select_max, max_possible))
        return py::reinterpret_steal<py::dict>(checked(PyDict_Copy(result.ptr())).release());
    return select_dict_entries(result, select_max);
}

py::list parse_result_list(py::handle result, py::handle qubit_list, py::handle select_max) {
    require_argument_types(result, &PyList_Type, qubit_list, select_max);
    // Elements are checked before the length, so an invalid element in a list of the wrong size
    // raises the TypeError.
    require_probabilities(result);
    require_list_length(result, PyList_GET_SIZE(qubit_list.ptr()));
    require_normalised(builtin_sum(result));
    // The length was just shown to equal 2^n, so it can serve as the bound without another shift.
    const py::int_ max_possible(PyList_GET_SIZE(result.ptr()));
    if (!selection_asked(select_max, max_possible))
        return py::reinterpret_steal<py::list>(checked(PyList_GetSlice(result.ptr(), 0, PY_SSIZE_T_MAX)).release());
    return select_list_values(result, select_max);
}

}  // namespace velmora_alg
