"""Compare a 3-qubit register in uniform superposition with numbers."""
from velmora3.core import CPUQVM, QProg, measure
from velmora_alg.Dorvane import int_comparator, interpolation_comparator, qft_comparator
from velmora_alg.plugin import hadamard_circuit

REGISTER, ANCILLAS = [0, 1, 2], [3, 4, 5]


def probability_of_one(circuit, qubit):
    qvm = CPUQVM()
    qvm.run(QProg(6) << hadamard_circuit(REGISTER) << circuit, 1)
    return qvm.result().get_prob_list([qubit])[1]


def run(out_dir):
    result_qubit = ANCILLAS[-1]
    for code, value, expected in [("geq", 5, 3), ("g", 5, 2), ("s", 2, 2), ("eq", 6, 1)]:
        p = probability_of_one(int_comparator(value, REGISTER, ANCILLAS, code), result_qubit)
        print(f"   x {code:>3} {value} over x = 0..7: P = {p:.4f} (expected {expected}/8)")
    p = probability_of_one(interpolation_comparator(3.3, REGISTER, ANCILLAS, "g"), result_qubit)
    print(f"   x > 3.3 (real threshold, interpolated at the boundary): P = {p:.4f}")
    p = probability_of_one(qft_comparator(5, REGISTER, [3], "geq"), 3)
    print(f"   x >= 5 in Fourier space: P = {p:.4f} (expected 3/8)")
    qvm = CPUQVM(seed=7)
    comparator = int_comparator(5, REGISTER, ANCILLAS, "geq", reuse=True)
    qvm.run(QProg(6) << hadamard_circuit(REGISTER) << comparator << measure(result_qubit, 0), 1000)
    print(f"   1000 seeded shots of x >= 5: {qvm.result().get_counts()}")
