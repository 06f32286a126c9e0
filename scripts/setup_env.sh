#!/usr/bin/env bash
# Creates .venv from Python 3.12 (if missing) and installs the package into it
# with the extras given as arguments, e.g. `scripts/setup_env.sh test`.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/find_python.sh

if [ ! -x .venv/bin/python ]; then
    "$(find_python)" -m venv .venv
fi
.venv/bin/python -m pip install --quiet --upgrade pip
extras=$(IFS=,; echo "$*")
if [ -n "$extras" ]; then
    .venv/bin/python -m pip install --quiet ".[$extras]"
else
    .venv/bin/python -m pip install --quiet .
fi
