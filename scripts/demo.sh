#!/usr/bin/env bash
# Sets up .venv (scripts/setup_env.sh) and runs the demonstration, which saves
# its figures into demo_output/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_steps.sh
bash scripts/setup_env.sh
step "Running the demonstration (examples/demo.py), figures into demo_output/"
.venv/bin/python examples/demo.py demo_output
