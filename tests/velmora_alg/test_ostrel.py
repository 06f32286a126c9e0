"""Variational singular value decomposition: set-up, ansatz, loss, training and read-out."""
import math

import numpy as np
import pytest

from velmora_alg.Ostrel import SVD


def ry(theta):
    c, s = math.cos(theta / 2), math.sin(theta / 2)
    return np.array([[c, -s], [s, c]])


def on_qubit(gate, j, n):
    """gate on qubit j of n (qubit 0 least significant) as a 2^n matrix."""
    return np.kron(np.kron(np.eye(2 ** (n - 1 - j)), gate), np.eye(2**j))


def cnot(control, target, n):
    dim = 2**n
    m = np.zeros((dim, dim))
    for k in range(dim):
        m[k ^ (1 << target) if k >> control & 1 else k, k] = 1
    return m


def ansatz_matrix(n, angles, depth):
    u = np.eye(2**n)
    for i in range(depth):
        for j in range(n):
            u = on_qubit(ry(angles[j + n * i]), j, n) @ u
        for j in range(n - 1):
            u = cnot(j, j + 1, n) @ u
    return u


def reference_b(svd, ls):
    d, q0, q1 = svd.iter_depth, svd.q0, svd.q1
    u0 = ansatz_matrix(q0, ls[: q0 * d], d)
    u1 = ansatz_matrix(q1, ls[q0 * d:(q0 + q1) * d], d)
    return u0 @ svd.q_matrix @ u1.T / svd.normal_value, u0, u1


def gate_rows(circuit):
    return [(g.name, g.qubits, g.controls, g.params) for g in circuit.gates()]


@pytest.mark.parametrize(
    "args, kwargs, error, message",
    [
        ((), {}, TypeError, "please input data with 2 dimension !"),
        (([1, 2, 3],), {}, TypeError, "please input data with 2 dimension !"),
        ((np.zeros((2, 2, 2)),), {}, TypeError, "please input data with 2 dimension !"),
        ((None,), {"depth": 1}, TypeError, "please input data with 2 dimension !"),
        (([[1, 2], [3, 4]],), {"depth": 1}, ValueError, "please input integer number in 2~10 !"),
        (([[1, 2], [3, 4]],), {"depth": 11}, ValueError, "please input integer number in 2~10 !"),
        (([[1, 2], [3, 4]],), {"depth": True}, ValueError, "please input integer number in 2~10 !"),
        (([[1, 2], [3, 4]],), {"depth": None}, ValueError, "please input integer number in 2~10 !"),
        (([[1, 2], [3, 4]],), {"depth": "8"}, ValueError, "please input integer number in 2~10 !"),
    ],
)
def test_constructor_refuses(args, kwargs, error, message):
    with pytest.raises(error) as info:
        SVD(*args, **kwargs)
    assert str(info.value) == message


@pytest.mark.filterwarnings("ignore:divide by zero")
def test_constructor_float_depth_and_empty_matrix_fail_in_numpy_and_int():
    with pytest.raises(TypeError):
        SVD([[1, 2], [3, 4]], depth=8.0)
    with pytest.raises(OverflowError):
        SVD([[]])


def test_attributes_of_a_3_by_5_matrix():
    m = np.arange(1, 16).reshape(3, 5)
    svd = SVD(m)
    assert (svd.q0, svd.q1, svd.iter_depth) == (2, 3, 8)
    assert svd.q_matrix.shape == (4, 8)
    assert np.array_equal(svd.q_matrix[:3, :5], m) and not svd.q_matrix[3:].any() and not svd.q_matrix[:, 5:].any()
    assert svd.normal_value == pytest.approx(np.linalg.norm(m))
    assert svd.parameter.shape == (40,) and svd.parameter.dtype == np.float64
    assert np.all((svd.parameter >= 0) & (svd.parameter < np.pi / 2))
    assert list(vars(svd)) == ["matrix", "q0", "q1", "q_matrix", "normal_value", "iter_depth", "parameter"]


def test_parameter_comes_from_numpys_global_generator():
    np.random.seed(7)
    first = SVD(np.eye(4), depth=3).parameter
    np.random.seed(7)
    assert np.array_equal(first, SVD(np.eye(4), depth=3).parameter)


def test_one_layer_of_the_ansatz_on_three_qubits():
    svd = SVD(np.eye(2), depth=2)
    angles = [0.1, 0.2, 0.3, 0.4, 0.5, 0.6]
    rows = gate_rows(svd.cir([4, 6, 9], angles))
    layer = lambda t: [("RY", [4], [], [t[0]]), ("RY", [6], [], [t[1]]), ("RY", [9], [], [t[2]]),
                       ("X", [6], [4], []), ("X", [9], [6], [])]
    assert rows == layer(angles[:3]) + layer(angles[3:])


@pytest.mark.parametrize("n", [0, 1, 2, 5])
@pytest.mark.parametrize("depth", [2, 4])
def test_ansatz_sizes_and_short_angle_vector(n, depth):
    svd = SVD(np.eye(2), depth=depth)
    circuit = svd.cir(list(range(n)), [0.0] * (n * depth))
    assert len(circuit.gates()) == depth * (n + max(n - 1, 0))
    if n:
        with pytest.raises(IndexError):
            svd.cir(list(range(n)), [0.0] * (n * depth - 1))


@pytest.mark.parametrize("shape", [(2, 2), (3, 5), (5, 3), (4, 4), (1, 4), (4, 1), (8, 2)])
@pytest.mark.parametrize("depth", [2, 3])
def test_loss_matches_the_matrix_computation(shape, depth):
    rng = np.random.default_rng(sum(shape) * depth)
    svd = SVD(rng.normal(size=shape), depth=depth)
    ls = rng.uniform(0, 2 * np.pi, size=(svd.q0 + svd.q1) * depth + 3)
    b, _, _ = reference_b(svd, ls)
    k = min(b.shape)
    assert svd.loss(ls) == pytest.approx(1 - np.sum(np.diag(b[:k, :k]) ** 2), abs=1e-12)
    assert svd.loss(list(ls)) == svd.loss(ls)
    phase, index = svd.loss(ls, return_type=False)
    assert phase.shape == (2**svd.q1, 2**svd.q0)
    assert np.allclose(phase, b.T, atol=1e-12)
    assert index == np.argmax(abs(phase))


def test_loss_of_two_by_two_uses_summed_angles():
    q = np.array([[1.0, 2.0], [3.0, 4.0]])
    ls = [0.3, 0.4, 1.1, -0.2]
    b = ry(0.7) @ q @ ry(0.9).T / np.linalg.norm(q)
    assert SVD(q, depth=2).loss(ls) == pytest.approx(1 - b[0, 0] ** 2 - b[1, 1] ** 2, abs=1e-12)


def test_loss_refuses_short_vectors_and_unnormalisable_matrices():
    svd = SVD(np.eye(4), depth=2)
    with pytest.raises(IndexError):
        svd.loss(np.zeros(7))
    with pytest.raises(ValueError, match="cannot be normalised"):
        SVD(np.zeros((2, 2)), depth=2).loss(np.zeros(4))
    # A matrix holding an infinity is refused when the object is made.
    with pytest.raises(ValueError, match="matrix contains NaN or infinity"):
        SVD([[1.0, np.inf], [0.0, 1.0]], depth=2)


def test_training_finds_the_singular_values_of_a_random_matrix():
    np.random.seed(3)
    a = np.random.rand(4, 4)
    svd = SVD(a, depth=4)
    start = svd.parameter.copy()
    par = svd.Ostrel_min()
    assert par.shape == (16,) and np.array_equal(svd.parameter, start)
    assert svd.loss(par) < 1e-6
    diag = svd.return_diag(par)
    assert diag.shape == (4, 4) and np.all(diag >= 0)
    assert np.allclose(np.sort(np.diag(diag))[::-1], np.linalg.svd(a, compute_uv=False), atol=1e-3)
    # The singular vectors of the largest value reproduce it: u^T A v = sigma.
    _, index = svd.loss(par, return_type=False)
    u, v = svd.max_eig("0", par, index), svd.max_eig("1", par, index)
    assert abs(u @ a @ v) == pytest.approx(np.linalg.svd(a, compute_uv=False)[0], abs=1e-3)


@pytest.mark.parametrize(
    "shape, register, max_index, basis",
    [
        ((3, 5), "0", 5, 1),
        ((3, 5), "1", 5, 1),
        ((5, 3), "0", 6, 6),
        ((5, 3), "1", 6, 2),
        ((3, 5), "0", -1, 3),
        ((4, 4), "1", np.int64(7), 3),
    ],
)
def test_max_eig_prepares_the_selected_basis_state(shape, register, max_index, basis):
    rng = np.random.default_rng(11)
    svd = SVD(rng.normal(size=shape), depth=2)
    par = rng.uniform(0, np.pi, size=(svd.q0 + svd.q1) * 2)
    _, u0, u1 = reference_b(svd, par)
    u = u0 if register == "0" else u1
    vector = svd.max_eig(register, par, max_index)
    assert vector.shape == (u.shape[0],)
    assert np.allclose(vector, u.T[:, basis], atol=1e-12)


@pytest.mark.parametrize("return_mat", ["2", 0, 1, None, "01"])
def test_max_eig_returns_none_for_other_registers(return_mat):
    assert SVD(np.eye(2), depth=2).max_eig(return_mat, [0.0] * 4, 0) is None


def test_max_eig_errors():
    svd = SVD(np.eye(4), depth=2)
    with pytest.raises(TypeError):
        svd.max_eig("0")
    with pytest.raises(ValueError):
        svd.max_eig("0", [0.0] * 8, 1.0)


def test_arguments_bind_like_a_python_method():
    svd = SVD(matrix_in=np.eye(2), depth=2)
    with pytest.raises(TypeError, match="unexpected keyword argument"):
        svd.loss(ls=[0.0] * 4, kind=1)
    assert svd.loss(ls=[0.0] * 4, return_type=1) == pytest.approx(0.0)


def test_ansatz_too_large_to_build_is_refused_first():
    svd = SVD(np.eye(2), depth=2)
    with pytest.raises(MemoryError, match="too many gates"):
        svd.cir(range(2**40), range(2**41))
