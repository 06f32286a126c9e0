#!/usr/bin/env bash
# Sets up .venv (scripts/setup_env.sh) and runs the whole test suite; extra
# arguments go to pytest, e.g. `bash scripts/test.sh -x velmora3`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_steps.sh
bash scripts/setup_env.sh
step "Running the test suite"
cd tests && ../.venv/bin/python -m pytest -q "$@"
