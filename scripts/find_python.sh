# Sourced by the set-up scripts: find_python prints a Python 3.12 interpreter.
# It tries, in order: $PYTHON if set, python3.12 and python3 on PATH, then
# the Python 3.12 versions that pyenv installed. A candidate counts only if it
# actually runs as 3.12: a pyenv shim for a version that is not selected exists
# on PATH but fails.
is_python312() {
    "$1" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 12))' >/dev/null 2>&1
}

find_python() {
    if [ -n "${PYTHON:-}" ]; then
        if is_python312 "$PYTHON"; then
            echo "$PYTHON"
            return 0
        fi
        echo "PYTHON=$PYTHON does not run as Python 3.12" >&2
        return 1
    fi
    local candidate
    for candidate in python3.12 python3; do
        if command -v "$candidate" >/dev/null 2>&1 && is_python312 "$candidate"; then
            command -v "$candidate"
            return 0
        fi
    done
    if command -v pyenv >/dev/null 2>&1; then
        local root
        root=$(pyenv root 2>/dev/null) || root=
        # The newest 3.12 release first.
        for candidate in $(ls -d "$root"/versions/3.12*/bin/python3.12 2>/dev/null | sort -rV); do
            if is_python312 "$candidate"; then
                echo "$candidate"
                return 0
            fi
        done
    fi
    cat >&2 <<'MESSAGE'
Python 3.12 is needed but none was found (tried $PYTHON, python3.12 and python3
on PATH, and pyenv's versions). Install it, for example with your system's
package manager (Debian/Ubuntu: apt-get install python3.12 python3.12-venv)
or with pyenv (pyenv install 3.12), or point PYTHON at it:
    PYTHON=/path/to/python3.12 bash scripts/test.sh
MESSAGE
    return 1
}
