#!/usr/bin/env bash
# Sets up .venv and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup_env.sh test
cd tests && ../.venv/bin/python -m pytest -q "$@"
