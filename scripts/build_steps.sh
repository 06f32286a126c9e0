# Sourced by the set-up scripts: the steps that make a venv and build the
# package into it. setup_env.sh uses them for .venv and build/dev,
# test_sanitized.sh for .venv-asan and build/asan. Run from the checkout's root.
source scripts/find_python.sh

# Steps are stamped with the seconds since the outermost script started.
export VELMORA_STEPS_START=${VELMORA_STEPS_START:-$(date +%s)}
step() {
    printf '\n==> [%3d s] %s\n' "$(($(date +%s) - VELMORA_STEPS_START))" "$*"
}

# venv_here VENV: true when VENV's own scripts start VENV's interpreter. They
# name it by its full path, so after the checkout moved they start the old
# venv's interpreter, or none at all.
venv_here() {
    local interpreter
    interpreter=$(head -n 2 "$1/bin/pip" 2>/dev/null | grep -o '/[^" ]*/bin/python[0-9.]*' | head -n 1)
    [ -n "$interpreter" ] && [ "$(dirname "$interpreter")" -ef "$1/bin" ]
}

# make_venv VENV: a Python 3.12 venv at VENV, made afresh when it is missing,
# no longer runs, or was made at another path.
make_venv() {
    local venv=$1
    if is_python312 "$venv/bin/python" && venv_here "$venv"; then
        step "Using $venv ($("$venv/bin/python" --version))"
        return 0
    fi
    local python
    python=$(find_python)
    if [ -e "$venv" ]; then
        step "Removing $venv: it no longer runs or was made for another path"
        rm -rf "$venv"
    fi
    step "Creating $venv with $python ($("$python" --version))"
    "$python" -m venv "$venv"
}

# install_requirements VENV: pip, then the build requirements, build tools,
# runtime and test dependencies (scripts/requirements.py) into VENV. The list
# installed last is kept in VENV, so a re-run with the same list asks no index.
install_requirements() {
    local venv=$1 stamp="$1/velmora-requirements.txt" wanted
    wanted=$("$venv/bin/python" scripts/requirements.py)
    if [ "$wanted" = "$(cat "$stamp" 2>/dev/null)" ]; then
        step "Build, runtime and test requirements already in $venv"
        return 0
    fi
    step "Installing the build, runtime and test requirements into $venv"
    "$venv/bin/python" -m pip install --progress-bar off --upgrade pip
    local requirements
    mapfile -t requirements <<<"$wanted"
    "$venv/bin/python" -m pip install --progress-bar off "${requirements[@]}"
    echo "$wanted" > "$stamp"
}

# build_package VENV BUILD_DIR PIP_ARGS...: compiles the C++ extensions in the
# persistent BUILD_DIR and installs the package into VENV with
# `pip install PIP_ARGS` (the path and options such as -e or -C...), without
# build isolation: a re-run recompiles only what changed. BUILD_DIR remembers
# the checkout and interpreter it was made for; one made for others is cleared
# rather than trusted.
build_package() {
    local venv=$1 build_dir=$2 key key_file="$2/velmora-build-key.txt"
    shift 2
    key="$PWD $("$venv/bin/python" -c 'import sys; print(sys.executable, sys.version)')"
    if [ -f "$key_file" ] && [ "$key" != "$(cat "$key_file")" ]; then
        step "Clearing $build_dir: it was made for another checkout or Python"
        rm -rf "$build_dir"
    fi
    mkdir -p "$build_dir"
    echo "$key" > "$key_file"
    step "Compiling in $build_dir (only what changed since its last build) and installing into $venv"
    "$venv/bin/python" -m pip install --no-build-isolation --no-deps --progress-bar off -v \
        -Cbuild-dir="$build_dir" "$@"
}
