#!/usr/bin/env bash
# Sets up .venv and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup_env.sh
cd examples && ../.venv/bin/python demo.py
