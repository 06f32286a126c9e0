from velmora3.core import CNOT, CPUQVM, H, QCircuit, QProg


def test_bell_state_probabilities():
    qvm = CPUQVM()
    qvm.run(QProg(2) << (QCircuit() << H(0) << CNOT(0, 1)), 1)
    probs = qvm.result().get_prob_dict([0, 1])
    assert list(probs) == ["00", "01", "10", "11"]
    assert abs(probs["00"] - 0.5) < 1e-12 and abs(probs["11"] - 0.5) < 1e-12
