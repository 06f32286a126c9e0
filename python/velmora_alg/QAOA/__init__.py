"""QAOA building blocks: XY mixers and W/Dicke initial states (lorvath), the
Dicke and W state preparation (olvenn) and the perturbation minimiser
(kettrin).

See velmora_alg.QAOA.lorvath, .olvenn and .kettrin for the functions and their
help texts.
"""
from .olvenn import linear_w_state, prepare_dicke_state
from .lorvath import complete_xy_mixer, init_d_state, iswap, parity_partition_xy_mixer, xy_mixer
from .kettrin import kettrin_minimize
