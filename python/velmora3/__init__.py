"""velmora3: the quantum programming framework under velmora_alg.

Modules: velmora3.core (gates, circuits, programs, the CPUQVM simulator),
velmora3.quantum_info (state vectors) and velmora3.hamiltonian (Pauli operators).
"""
