"""A first look at velmora3: build a small circuit, run it on CPUQVM, read the outcome."""
from velmora3.core import CPUQVM, CNOT, H, QCircuit, QProg, RY, draw_qprog, measure

circuit = QCircuit() << H(0) << CNOT(0, 1) << RY(2, 0.6) << CNOT(1, 2)
program = QProg(3) << circuit
print(draw_qprog(program))

qvm = CPUQVM()
qvm.run(program, 1)
print("exact outcome probabilities:")
for outcome, probability in qvm.result().get_prob_dict([0, 1, 2]).items():
    print(f"  {outcome}: {probability:.4f}")

qvm = CPUQVM(seed=7)
qvm.run(QProg(3) << circuit << measure([0, 1, 2], [0, 1, 2]), 1000)
print("counts over 1000 shots:", qvm.result().get_counts())
