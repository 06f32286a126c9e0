"""A first look at velmora_alg: compare a qubit register with a number.

A register of three qubits is put in an even superposition of 0..7 by the
toolkit's Hadamard layer; a comparator circuit writes "x >= value" (or
"x > 3.3" for a real threshold) into a result qubit, and the simulator gives
the probability that the comparison holds.
"""
from velmora3.core import CPUQVM, QProg, draw_qprog, measure
from velmora_alg.Dorvane import int_comparator, interpolation_comparator, qft_comparator
from velmora_alg.plugin import hadamard_circuit

register, ancillas = [0, 1, 2], [3, 4, 5]
result_qubit = ancillas[-1]


def probability_of_one(circuit, qubit):
    """Exact probability that `qubit` reads 1 after the register's superposition and `circuit`."""
    qvm = CPUQVM()
    qvm.run(QProg(6) << hadamard_circuit(register) << circuit, 1)
    return qvm.result().get_prob_list([qubit])[1]


comparator = int_comparator(5, register, ancillas, "geq", reuse=True)
print("x >= 5 on a 3-qubit register, carry chain with its carries returned to |0>:")
print(draw_qprog(comparator))
for code, value in [("geq", 5), ("g", 5), ("s", 2), ("eq", 6)]:
    p = probability_of_one(int_comparator(value, register, ancillas, code), result_qubit)
    print(f"  int_comparator   {code:>3} {value}:   P = {p:.4f}")
for code, value in [("g", 3.3), ("s", 3.3)]:
    p = probability_of_one(interpolation_comparator(value, register, ancillas, code), result_qubit)
    print(f"  interpolation    {code:>3} {value}: P = {p:.4f}")
p = probability_of_one(qft_comparator(5, register, [3], "geq"), 3)
print(f"  qft_comparator   geq 5:   P = {p:.4f}")

qvm = CPUQVM(seed=7)
qvm.run(QProg(6) << hadamard_circuit(register) << comparator << measure(result_qubit, 0), 1000)
print("1000 shots of x >= 5 (expect about 375 ones):", qvm.result().get_counts())
