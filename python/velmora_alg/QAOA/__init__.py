"""QAOA building blocks: XY mixers and W/Dicke initial states (lorvath), the
Dicke and W state preparation (olvenn) and the perturbation minimiser
(kettrin), and the QAOA driver (qaoa).

See velmora_alg.QAOA.lorvath, .olvenn and .kettrin for the functions and their
help texts. prepare_dicke_state and linear_w_state are lorvath's, which
forward to olvenn's functions of the same names.
"""
from . import olvenn
from .lorvath import (
    complete_xy_mixer,
    init_d_state,
    iswap,
    linear_w_state,
    parity_partition_xy_mixer,
    prepare_dicke_state,
    xy_mixer,
)
from .kettrin import kettrin_minimize
from .qaoa import QAOA, p_1
