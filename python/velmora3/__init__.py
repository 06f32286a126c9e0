"""velmora3: the quantum programming framework under velmora_alg.

Modules: velmora3.core (gates, circuits, programs, the CPUQVM simulator),
velmora3.quantum_info (state vectors) and velmora3.hamiltonian (Pauli operators).
"""

import os as _os

# The engine's parallel kernels are many short OpenMP regions. At each barrier
# libgomp lets an idle thread spin for about 300,000 iterations before it
# sleeps; when other programs keep the cores busy, those spinning threads take
# the time the working threads need, and a simulation of a few hundred
# thousand gates ran 30 to 60 times slower. A short spin keeps the speed on a
# quiet machine and lets a busy one degrade gracefully. libgomp reads the
# setting once, when it is loaded with the engine, so it is made here, before
# any extension module loads; a value the caller set is kept.
_os.environ.setdefault("GOMP_SPINCOUNT", "10000")
