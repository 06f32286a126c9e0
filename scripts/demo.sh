#!/usr/bin/env bash
# Sets up .venv and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup_env.sh
.venv/bin/python examples/demo.py demo_output
