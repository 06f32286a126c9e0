#!/usr/bin/env bash
# Creates .venv from Python 3.12 (if missing) and installs the package into it
# with the extras given as arguments, e.g. `scripts/setup_env.sh test`.
set -euo pipefail
cd "$(dirname "$0")/.."

find_python() {
    for candidate in python3.12 /root/.pyenv/versions/3.12*/bin/python3.12 /usr/local/bin/python3.12 /usr/bin/python3.12; do
        if "$candidate" -c 'import sys; assert sys.version_info[:2] == (3, 12)' >/dev/null 2>&1; then
            echo "$candidate"
            return 0
        fi
    done
    echo "Python 3.12 is needed but was not found" >&2
    return 1
}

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
