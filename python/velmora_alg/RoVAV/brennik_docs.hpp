// Help texts of velmora_alg.RoVAV.brennik.
#pragma once

namespace velmora_alg::brennik_docs {

// Holds the help texts as compile-time string constants, one for each function, class or method,
// so the binding code can refer to them by name. The raw literals keep line breaks, backslashes
// and quotes exactly as typed, and each ends at the first closing parenthesis followed by doc and
// a quote, so that sequence must not occur inside a text. The texts quote defaults, call counts
// and sample results, which have to be edited together with the code that produces them.
inline constexpr const char* module_doc = R"doc(Quantum feature selection.

Feature_Selection chooses exactly select_num of n features so that
x^T Q x + u . x is small, by training a Hamming-weight-preserving circuit with
KettrinOptimizer; plot_bar and plot_loss draw the results; control builds the
controlled Y rotation the circuit uses.
)doc";

// In the example the largest value 0.5 sits at index 1, so the colours are blue, red, blue. With a
// tie, list.index finds the earlier position and only that bar turns red. The ValueError is the
// one Python's own max raises for an empty list.
inline constexpr const char* plot_bar_doc = R"doc(plot_bar(dic) -> None

Shows the dictionary `dic` (labels to numbers, such as the top-ten dictionary
of Feature_Selection.get_his_res) as a bar chart: one bar per key in order,
the first bar of the largest value red, the others blue. Then plt.show() and
plt.clf(), so the current figure is empty afterwards.

Raises ValueError for an empty dictionary (no largest value).

Example:
    >>> plot_bar({"011": 0.2, "101": 0.5, "110": 0.3})
)doc";

// The four values of the example are drawn over range(1, 5), so the x axis shows 1 to 4. For a
// training history, point 1 is therefore the loss at the start and point k + 1 the loss after
// update k.
inline constexpr const char* plot_loss_doc = R"doc(plot_loss(los) -> None

Shows the loss values `los` (one per optimisation step, such as the history
of Feature_Selection.get_his_res) as a line over the step numbers 1 .. len(los).
Then plt.show() and plt.clf().

Example:
    >>> plot_loss([3.0, 2.5, 2.2, 2.1])
)doc";

// The angle is checked before the RY gate is built and the controls are converted last, so a call
// with several bad arguments reports the angle first. With the control at 0 the target is left
// alone; with it at 1 a target in state 0 turns to 1 with probability sin^2(theta / 2).
inline constexpr const char* control_doc = R"doc(control(qubits1, qubits2, theta) -> QGate

RY(qubits2, theta).control(qubits1): a rotation by theta (radians) about Y on
qubit qubits2 that acts only when the control qubits1 (one qubit or a list of
qubits) is 1. The framework's TypeError / ValueError for bad qubits or angles;
ValueError "theta must be finite, got nan" for a NaN or infinite theta.

Example:
    >>> control(0, 1, 0.5)
    RY(1, 0.5).control([0])
)doc";

// At k = 1 the defaults give ak = 0.1 / 2^0.602, about 0.066, and ck = 0.1 / 2^0.101, about 0.093.
// In the example, from (1, -1) with signs (1, -1), the estimate is (4, -4) and the first parameter
// moves to about 0.74. With signs (1, 1) both sides give the same loss and nothing moves, which is
// why single steps are noisy and only many of them converge.
inline constexpr const char* optimizer_doc = R"doc(KettrinOptimizer(objective_function, a=0.1, c=0.1, alpha=0.602, beta=0.101, max_iters=1000)

Simultaneous perturbation stochastic approximation without bounds or stopping
tolerance: every iteration k = 1 .. max_iters perturbs all parameters by
ck = c / (k + 1)^beta with random signs (one numpy.random.choice([-1, 1], m)
draw from numpy's global generator), evaluates the objective on both sides,
and moves all parameters by ak = a / (k + 1)^alpha against the gradient
estimate (f_plus - f_minus) / (2 ck delta).

Parameters:
    objective_function: callable taking a parameter vector, returning a scalar loss.
    a: scale of the step size (learning rate).
    c: scale of the perturbation size.
    alpha: decay exponent of the step size.
    beta: decay exponent of the perturbation size.
    max_iters: number of iterations.
None is validated here; they are stored as attributes of the same names, and
optimize refuses what it cannot compute with.

Example:
    >>> import numpy as np
    >>> np.random.seed(0)
    >>> opt = KettrinOptimizer(lambda p: float(np.sum(p ** 2)), max_iters=200)
    >>> params, history = opt.optimize(np.array([1.0, -1.0]))
    >>> params.round(2), len(history)
    (array([ 0.02, -0.02]), 201)
)doc";

// Chinese parameter list for the constructor. It repeats the signature and the five defaults of
// optimizer_doc, so a changed default has to be edited in both texts.
inline constexpr const char* optimizer_init_doc = R"doc(KettrinOptimizer(objective_function, a=0.1, c=0.1, alpha=0.602, beta=0.101, max_iters=1000)

参数：
    objective_function：目标函数，输入参数向量，返回标量损失值。
    a：步长（学习率）的尺度，默认 0.1。
    c：扰动大小的尺度，默认 0.1。
    alpha：步长的衰减指数，默认 0.602。
    beta：扰动大小的衰减指数，默认 0.101。
    max_iters：迭代次数，默认 1000。
)doc";

// The example costs 1 + 3 * 10 = 31 objective calls but records 11 losses, because the plus and
// minus evaluations are not put in the history. Its first entry is 3.0, the squared length of
// three ones. An objective with side effects, such as cal_loss with its two lists, sees all 31
// calls.
inline constexpr const char* optimize_doc = R"doc(optimize(initial_params) -> (params, history)

Runs exactly max_iters iterations from initial_params (a vector with a length,
a copy() method and numpy arithmetic; it is never modified).

Returns:
    params: the final parameter vector, a new numpy array (the very object
        passed in when max_iters is below 1).
    history: 1 + max_iters floats, the objective at the start and after every
        update.
The objective is called 1 + 3 * max_iters times: the start, then per
iteration the plus side, the minus side and the updated vector.

Raises TypeError for an initial_params without a length, or (after the first
evaluation) for a max_iters that is not an integer; ValueError "{name} must be
finite, got {value}" for a NaN or infinite a, c, alpha or beta, "c must be
positive, got {c}" for c <= 0 (the perturbation would vanish), and
"initial_params contains NaN or infinity", all before the first evaluation;
OverflowError "the step gain overflows double precision at iteration {k}"
(or the perturbation gain) for exponents whose power leaves the doubles, and
"the iterate overflows double precision at iteration {k}" for a step that
does from finite objective values. The objective's own values are used as
returned; its errors propagate.

Example:
    >>> import numpy as np
    >>> np.random.seed(0)
    >>> params, history = KettrinOptimizer(lambda p: float(p @ p), max_iters=10).optimize(np.ones(3))
    >>> len(history), history[0]     # the loss at the start, then after each of the 10 steps
    (11, 3.0)
)doc";

// For n = 6 the circuit has 3 layers of 5 blocks and reads 15 angles, so the last 3 of the 18 in
// the example do not affect the loss. The optimiser still perturbs and moves them, since it works
// on the whole vector. Three ones on six qubits leave 20 reachable selections out of 64 basis
// states.
inline constexpr const char* selection_doc = R"doc(Feature_Selection(quadratic, linear, select_num)

Quantum feature selection by minimum redundancy and maximum relevance: chooses
exactly select_num of n = len(linear) features so that x^T Q x + u . x is
small (x_j = 1: feature j selected). A circuit over n qubits that keeps the
number of ones (CNOT / controlled-RY / CNOT blocks on neighbouring pairs),
started from select_num ones, is trained with KettrinOptimizer on the
expected objective over its exact outcome distribution.

Parameters:
    quadratic: the n x n coefficient matrix Q (a numpy array).
    linear: the n coefficients u (list or numpy array).
    select_num: the number of features to select (an int).

Attributes:
    quadratic, linear, select_num: as given.
    qb_num: len(linear), the number of qubits and of features.
    l1: one entry per cal_loss call, the negated expected linear term -E[u . x].
    l2: one entry per cal_loss call, the expected quadratic term E[x^T Q x].

Example:
    >>> import numpy as np
    >>> rng = np.random.default_rng(0)
    >>> q = rng.random((6, 6)); q = (q + q.T) / 2
    >>> u = rng.random(6)
    >>> fs = Feature_Selection(q, u, 3)
    >>> his, choice, dic = fs.get_his_res(rng.random(18) * np.pi)
    >>> print(choice)            # six 0/1 values, three of them 1
    [0, 0, 0, 1, 1, 1]
    >>> plot_loss(his)
)doc";

inline constexpr const char* selection_init_doc = R"doc(Feature_Selection(quadratic, linear, select_num): see the class help.)doc";

// One block moves a single one between its two qubits and leaves 00 and 11 unchanged, which is
// what keeps the count of ones fixed. In the example qubit 0 starts at 1, and the angle 0.3 moves
// that one to qubit 1 with probability sin^2(0.15), about 0.022. Swapping the qubits of the CNOTs
// would break this property.
inline constexpr const char* circuit_doc = R"doc(Circuit(qbs, para) -> QCircuit

The ansatz over the qubit list qbs (n = len(qbs)): X on qbs[0 .. select_num-1],
then floor(n/2) layers, each of the blocks on the even pairs (0,1), (2,3), ...
then the odd pairs (1,2), (3,4), ...; the block on (p, q) is
CNOT(qbs[q], qbs[p]), control(qbs[p], qbs[q], theta), CNOT(qbs[q], qbs[p]) with
theta the next angle of para (para[0], para[1], ... across layers). It reads
floor(n/2) * (n-1) angles and never changes the number of ones.

Raises IndexError when select_num exceeds n or para is too short, and
ValueError "theta must be finite, got nan" for a NaN or infinite angle it reads.

Example:
    >>> import numpy as np
    >>> c = Feature_Selection(np.eye(2), [1, 2], 1).Circuit([0, 1], [0.3])
    >>> [(g.name, g.qubits, g.controls) for g in c.gates()]
    [('X', [0], []), ('CNOT', [1, 0], []), ('RY', [1], [0]), ('CNOT', [1, 0], [])]
)doc";

// In the example X sets qubit 0 and the zero angle moves nothing, so basis state 1 is certain and
// prints as 01, with qubit 0 at the right. Keys whose count of ones differs from select_num are
// still listed, with probability zero up to rounding.
inline constexpr const char* get_theory_doc = R"doc(get_theory(para) -> dict

The exact outcome-probability dictionary of the ansatz on QProg(qb_num) with
the angles para, validated by the toolkit's parse_quantum_result_dict: every
key (first qubit last: character j belongs to qubit n-1-j and is feature j's bit),
in ascending order.

Example:
    >>> import numpy as np
    >>> Feature_Selection(np.eye(2), [1, 2], 1).get_theory([0.0])
    {'00': 0.0, '01': 1.0, '10': 0.0, '11': 0.0}
)doc";

// The linear term is stored negated, so the returned loss is the new l2 entry minus the new l1
// entry. In the example these are 1 and -2, giving 3. Both lists grow with each successful call,
// including the optimiser's trial points, so they are longer than the loss history.
inline constexpr const char* cal_loss_doc = R"doc(cal_loss(para) -> numpy scalar

E[x^T Q x] + E[u . x] over the outcome distribution of get_theory(para),
character j of a key being x_j. Appends -E[u . x] to l1 and E[x^T Q x] to l2.

Raises numpy's ValueError when linear or quadratic do not fit n features;
ValueError "linear contains NaN or infinity" (likewise quadratic) before the
simulation; OverflowError "the loss overflows double precision" when finite
coefficients give a loss beyond the doubles.

Example:
    >>> import numpy as np
    >>> fs = Feature_Selection(np.eye(2), [1, 2], 1)
    >>> float(fs.cal_loss([0.0]))      # outcome 01 for sure: x = (1, 0), so 1 + 2
    3.0
)doc";

// The key 11 of the example is dropped for its two ones, whatever its probability. Ranking uses
// the full values and rounding comes afterwards, so two entries that print the same may still have
// differed, and a very small probability can show as 0.0.
inline constexpr const char* select_key_doc = R"doc(select_key(dit) -> (key, top)

Among the keys of dit with select_num ones: top holds the ten most probable
(fewer if there are fewer), highest first, equal values in dit's order, each
value rounded to 3 places; key is the first of them.

Raises StopIteration when no key has select_num ones.

Example:
    >>> import numpy as np
    >>> fs = Feature_Selection(np.eye(2), [1, 2], 1)
    >>> fs.select_key({"01": 0.3, "10": 0.7, "11": 0.0})
    ('10', {'10': 0.7, '01': 0.3})
)doc";

// Four features need 2 * 3 = 6 angles, the length of the example's start vector. Taking one
// feature from each redundant pair costs 0 - 2 = -2, while taking both of one pair costs 2 - 2 =
// 0, so the training favours the split choice. The 200 iterations call cal_loss 601 times, and l1
// and l2 each gain that many entries.
inline constexpr const char* get_his_res_doc = R"doc(get_his_res(ini_para) -> (his, choice, dic)

Trains the angles from ini_para with KettrinOptimizer(self.cal_loss,
max_iters=200), and reads the trained distribution. The signs come from the
call's own numpy.random.RandomState(1234), the stream numpy.random.seed(1234)
gives the global generator, draw for draw: every call repeats the same
training, threads training their own objects do not disturb each other, and
the caller's global numpy state is left as it was.

Raises what cal_loss and optimize raise (a NaN or infinite linear, quadratic
or angle is refused at the first evaluation).

Returns:
    his: the 201 loss values of the training.
    choice: n ints, 1 for each selected feature (feature j is element j).
    dic: the top-ten dictionary of select_key.

Example:
    >>> import numpy as np
    >>> q = np.array([[0, 1, 0, 0], [1, 0, 0, 0], [0, 0, 0, 1], [0, 0, 1, 0]])   # features 0, 1 and 2, 3 redundant
    >>> fs = Feature_Selection(q, [-1, -1, -1, -1], 2)
    >>> his, choice, dic = fs.get_his_res(np.full(6, 0.5))
    >>> len(his), choice              # one feature of each redundant pair
    (201, [0, 1, 0, 1])
)doc";

}  // namespace velmora_alg::brennik_docs
