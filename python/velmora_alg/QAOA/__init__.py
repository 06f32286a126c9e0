from .qaoa import QAOA, p_1
