"""The engine's OpenMP threads spin only briefly at barriers, so that a busy
machine slows a simulation down gracefully. libgomp reads the setting once,
when it loads with the engine: it must be in the environment by then, and a
caller's own value wins."""
import os
import subprocess
import sys

import pytest

# Reports whether libgomp was mapped when the velmora3 package started to
# import (it must not be), then the setting after the import.
PROBE = """
import sys
def gomp_loaded():
    with open('/proc/self/maps') as maps:
        return any('libgomp' in line for line in maps)
class Watch:
    def find_spec(self, name, path=None, target=None):
        if name == 'velmora3':
            print('loaded-before', gomp_loaded())
        return None
sys.meta_path.insert(0, Watch())
import {first_import}, os
print('setting', os.environ.get('GOMP_SPINCOUNT'))
print('loaded-after', gomp_loaded())
"""


def probe(first_import, preset=None):
    env = {k: v for k, v in os.environ.items() if k != "GOMP_SPINCOUNT"}
    if preset is not None:
        env["GOMP_SPINCOUNT"] = preset
    out = subprocess.run([sys.executable, "-c", PROBE.format(first_import=first_import)], env=env,
                         capture_output=True, text=True, check=True)
    return dict(line.split() for line in out.stdout.splitlines())


@pytest.mark.parametrize("first_import", ["velmora3.core", "velmora_alg.Dorvane", "velmora_alg.QSVM.halvix"])
def test_short_spin_is_set_before_the_engine_loads(first_import):
    assert probe(first_import) == {"loaded-before": "False", "setting": "10000", "loaded-after": "True"}


def test_a_callers_setting_is_kept():
    assert probe("velmora_alg.Pimbrel", preset="500")["setting"] == "500"
