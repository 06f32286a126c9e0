import numpy as np
import pytest

import velmora3.core as core


@pytest.fixture(autouse=True)
def _seeded():
    """Every test starts from the same generators, so shot counts never flake."""
    np.random.seed(1234)
    core.seed(1234)
