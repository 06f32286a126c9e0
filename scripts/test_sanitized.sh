#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer into
# its own venv (.venv-asan) and build directory (build/asan), then runs the
# whole test suite under them. Any sanitizer report fails the run: ASan stops
# at its first report, UBSan is built without recovery, and the output is
# searched for reports that a child process may have printed.
# Extra arguments go to pytest, e.g. `bash scripts/test_sanitized.sh -x velmora3`.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/build_steps.sh

venv=.venv-asan
make_venv "$venv"
install_requirements "$venv"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
build_package "$venv" build/asan --force-reinstall . \
    -Ccmake.build-type=RelWithDebInfo \
    -Ccmake.define.CMAKE_CXX_FLAGS="$sanitize" \
    -Ccmake.define.CMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -Ccmake.define.CMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"

compiler=${CXX:-c++}
runtime="$("$compiler" -print-file-name=libasan.so) $("$compiler" -print-file-name=libubsan.so)"

step "Running the test suite under the sanitizers"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
(
    cd tests
    # The interpreter is not instrumented, so the runtimes are preloaded (ASan's
    # first). PYTHONMALLOC=malloc sends Python's own objects through ASan's
    # allocator, so a freed object read from C++ is reported. Huge requests
    # must fail as MemoryError (allocator_may_return_null), and the extension
    # modules share one static helper library, whose globals ASan would
    # otherwise report as ODR violations. Tests that cap a child's address
    # space read VELMORA_SANITIZED: ASan's shadow memory needs terabytes of it.
    export VELMORA_SANITIZED=1
    export PYTHONMALLOC=malloc
    export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0:exitcode=86:allocator_may_return_null=1:detect_odr_violation=0:handle_segv=1:print_summary=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87
    LD_PRELOAD="$runtime" "../$venv/bin/python" -m pytest -q -p no:faulthandler -p no:cacheprovider "$@"
) 2>&1 | tee "$log" || status=$?

if grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|SUMMARY: (Address|UndefinedBehavior)Sanitizer" "$log"; then
    echo "test_sanitized.sh: sanitizer report found (see above)" >&2
    exit 1
fi
exit "$status"
