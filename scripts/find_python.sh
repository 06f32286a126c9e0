# Sourced by the set-up scripts: find_python prints a Python 3.12 interpreter.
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
