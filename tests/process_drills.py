"""Running code in a child interpreter to see how it behaves as a process:
interrupted by SIGINT, ending with threads inside calls, forking.

A drill starts a fresh interpreter (so a crash or a hang fails one case, not
the run), and reads what the child reports on its standard output.
"""
import json
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

SANITIZED = os.environ.get("VELMORA_SANITIZED") == "1"

# AddressSanitizer's allocator (in the GCC runtime the sanitizer build uses)
# takes no care of fork(): a child forked while another thread is inside
# malloc waits for ever on the sanitizer's own lock, whatever the program does.
FORK_UNDER_SANITIZER = pytest.mark.skipif(
    SANITIZED, reason="the sanitizer's allocator is not fork-safe: a child forked while another thread allocates hangs")

# Generous: KeyboardInterrupt must come within about a second of SIGINT; the
# sanitizer build runs everything several times slower.
INTERRUPT_BOUND = 15.0 if SANITIZED else 5.0
STARTUP_TIMEOUT = 300 if SANITIZED else 120

# The child takes SIGINT as an interactive interpreter does, even when the test
# run itself was started with SIGINT ignored (a shell's background job: an
# ignored signal stays ignored across exec, and Python then installs no handler).
_INTERRUPT_CHILD = """
import json, signal, sys, time
signal.signal(signal.SIGINT, signal.default_int_handler)
{setup}
sys.stdout.write("ready\\n"); sys.stdout.flush()
started = time.monotonic()
try:
{call}
    report = {{"interrupted": False, "seconds": time.monotonic() - started}}
except KeyboardInterrupt:
    report = {{"interrupted": True, "seconds": time.monotonic() - started}}
    try:
{after}
        report["after"] = "ok"
    except BaseException as error:
        report["after"] = repr(error)
sys.stdout.write(json.dumps(report) + "\\n"); sys.stdout.flush()
if not report["interrupted"]:
    try:   # the signal is on its way: it must not reach the interpreter at exit
        time.sleep(60)
    except KeyboardInterrupt:
        pass
"""


def _child_env():
    env = dict(os.environ)
    env.setdefault("PYTHONFAULTHANDLER", "1")
    return env


def interrupt_drill(setup, call, after="pass", delay=0.5):
    """Runs `setup`, then `call` in a child; sends SIGINT `delay` seconds into
    the call. Returns (report, seconds from the signal to KeyboardInterrupt);
    report["after"] is "ok" when `after` ran cleanly once the interrupt was
    caught. Fails when the call ends before the signal reaches it."""
    code = _INTERRUPT_CHILD.format(setup=textwrap.dedent(setup),
                                   call=textwrap.indent(textwrap.dedent(call), "    "),
                                   after=textwrap.indent(textwrap.dedent(after), "        "))
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, env=_child_env())
    try:
        ready = child.stdout.readline()
        assert ready == "ready\n", f"child failed before the call: {ready!r}\n{child.stderr.read()}"
        time.sleep(delay)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=STARTUP_TIMEOUT)
    finally:
        if child.poll() is None:
            child.kill()
            child.communicate()
    assert child.returncode == 0, f"child ended with {child.returncode}:\n{err}"
    report = json.loads(out.strip().splitlines()[-1])
    assert report["interrupted"], f"the call finished ({report['seconds']:.2f} s) before the interrupt reached it"
    return report, report["seconds"] - delay


def run_child(code, timeout=None, env=None):
    """Runs `code` in a child interpreter; returns the CompletedProcess (a
    timeout raises subprocess.TimeoutExpired)."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=timeout or STARTUP_TIMEOUT, env={**_child_env(), **(env or {})})


_FORK_CHILD = """
import json, os, signal, threading, time, warnings
warnings.simplefilter("ignore", DeprecationWarning)   # fork() with threads running
{setup}
stop = threading.Event()
def sample():
    while not stop.is_set():
{sample}
sampler = threading.Thread(target=sample)
sampler.start()
time.sleep(0.2)
failed = []
for attempt in range({forks}):
    pid = os.fork()
    if pid == 0:
        os._exit(0 if ({child_check}) else 1)
    deadline = time.monotonic() + {child_timeout}
    while (done := os.waitpid(pid, os.WNOHANG))[0] == 0 and time.monotonic() < deadline:
        time.sleep(0.01)
    if done[0] == 0:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        failed.append((attempt, "hung"))
    elif done[1] != 0:
        failed.append((attempt, done[1]))
stop.set()
sampler.join()
print(json.dumps(failed))
"""


def fork_drill(setup, sample, child_check, forks=40):
    """Runs `setup`, then repeats `sample` in a thread while the main thread
    forks `forks` times; each child evaluates `child_check` (an expression,
    true when the child's own work succeeded). Returns the failed forks as
    (attempt, "hung" or the child's wait status)."""
    code = _FORK_CHILD.format(setup=textwrap.dedent(setup), sample=textwrap.indent(textwrap.dedent(sample), "        "),
                              forks=forks, child_check=child_check, child_timeout=60 if SANITIZED else 20)
    result = run_child(code)
    assert result.returncode == 0, result.stderr[-3000:]
    return json.loads(result.stdout.strip().splitlines()[-1])


_DAEMON_EXIT_CHILD = """
import threading, time
{setup}
def spin():
    while True:
{call}
for _ in range({threads}):
    threading.Thread(target=spin, daemon=True).start()
time.sleep({seconds})
"""


def daemon_exit_drill(setup, call, threads=2):
    """Runs `setup`, starts daemon threads that repeat `call` for ever, and
    lets the program end a second later, with the threads inside calls.
    Returns the CompletedProcess: a clean exit has return code 0."""
    return run_child(_DAEMON_EXIT_CHILD.format(setup=textwrap.dedent(setup),
                                               call=textwrap.indent(textwrap.dedent(call), "        "),
                                               threads=threads, seconds=3.0 if SANITIZED else 1.0))
