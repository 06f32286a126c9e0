#!/usr/bin/env bash
# Makes .venv (Python 3.12) with everything needed to build, run and test the
# package, then installs the package into it in editable mode, its C++
# extensions compiled in build/dev. demo.sh and test.sh both start here, so
# whichever runs second finds everything built, and the README's development
# loop (pip install --no-build-isolation -e . -Cbuild-dir=build/dev) shares the
# venv and the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build_steps.sh

make_venv .venv
install_requirements .venv
build_package .venv build/dev -e .
step "The package is built and installed in .venv"
