"""The set-up scripts' decisions: which Python 3.12 they take, when a venv
counts as made for this checkout, and that no tracked file names a path of
the machine it was written on.

The shell functions run in bash with a PATH that holds only the few tools
they use, so whatever Python the machine has elsewhere stays out of sight.
"""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[1]
TOOLS = ("ls", "sort", "head", "grep", "dirname", "cat", "date")

pytestmark = pytest.mark.skipif(shutil.which("bash") is None, reason="the scripts need bash")


@pytest.fixture
def sandbox(tmp_path):
    """A bin folder with the tools the functions call, and nothing else."""
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for tool in TOOLS:
        os.symlink(shutil.which(tool), bin_dir / tool)
    return tmp_path


def executable(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(0o755)
    return path


def run_function(sandbox, call, python=None):
    env = {"PATH": str(sandbox / "bin"), "HOME": str(sandbox)}
    if python is not None:
        env["PYTHON"] = python
    script = f'source "{ROOT}/scripts/build_steps.sh"; {call}'
    return subprocess.run([shutil.which("bash"), "-c", script], cwd=ROOT, env=env, capture_output=True, text=True,
                          timeout=60)


def fake_pyenv(sandbox, versions):
    """A pyenv whose root holds the given versions, each a link to this
    interpreter (a Python 3.12)."""
    root = sandbox / "pyenv-root"
    for version in versions:
        target = root / "versions" / version / "bin" / "python3.12"
        target.parent.mkdir(parents=True)
        os.symlink(sys.executable, target)
    executable(sandbox / "bin" / "pyenv", f'#!{shutil.which("bash")}\n[ "$1" = root ] && echo "{root}"\n')
    return root


def failing_shim(sandbox, name="python3.12"):
    # What a pyenv shim does for a version that is installed but not selected.
    executable(sandbox / "bin" / name,
               f'#!{shutil.which("bash")}\necho "pyenv: {name}: command not found" >&2\nexit 127\n')


def test_python_variable_is_taken_when_it_runs_as_312(sandbox):
    result = run_function(sandbox, "find_python", python=sys.executable)
    assert result.returncode == 0 and result.stdout.strip() == sys.executable


@pytest.mark.parametrize("python", ["/nonexistent/python3.12", "false"])
def test_python_variable_that_does_not_run_as_312_is_refused(sandbox, python):
    result = run_function(sandbox, "find_python", python=python)
    assert result.returncode == 1 and result.stdout == ""
    assert f"PYTHON={python} does not run as Python 3.12" in result.stderr


def test_python312_on_path_comes_before_pyenv(sandbox):
    os.symlink(sys.executable, sandbox / "bin" / "python3.12")
    fake_pyenv(sandbox, ["3.12.1"])
    result = run_function(sandbox, "find_python")
    assert result.stdout.strip() == str(sandbox / "bin" / "python3.12")


def test_failing_shim_is_passed_over_for_pyenv_newest_312(sandbox):
    failing_shim(sandbox)
    root = fake_pyenv(sandbox, ["3.12.1", "3.12.10", "3.12.9"])
    result = run_function(sandbox, "find_python")
    assert result.returncode == 0
    assert result.stdout.strip() == str(root / "versions" / "3.12.10" / "bin" / "python3.12")


def test_nothing_found_says_what_to_install(sandbox):
    failing_shim(sandbox)
    result = run_function(sandbox, "find_python")
    assert result.returncode == 1 and result.stdout == ""
    assert "Python 3.12 is needed" in result.stderr
    assert "apt-get install python3.12" in result.stderr and "pyenv install 3.12" in result.stderr


@pytest.mark.parametrize("shebang, here", [
    ("#!{venv}/bin/python3.12\n", True),
    # pip writes this form when the path is too long for a #! line
    ("#!/bin/sh\n'''exec' \"{venv}/bin/python3.12\" \"$0\" \"$@\"\n", True),
    ("#!{other}/bin/python3.12\n", False),      # the checkout moved away from {other}
    ("", False),                                 # no pip at all
])
def test_venv_counts_as_here_only_when_its_scripts_start_its_own_interpreter(sandbox, shebang, here):
    venv, other = sandbox / "venv", sandbox / "old" / "venv"
    for folder in (venv, other):
        (folder / "bin").mkdir(parents=True)
        os.symlink(sys.executable, folder / "bin" / "python3.12")
    if shebang:
        (venv / "bin" / "pip").write_text(shebang.format(venv=venv, other=other) + "import pip\n")
    result = run_function(sandbox, f'venv_here "{venv}"')
    assert (result.returncode == 0) is here


def test_no_tracked_file_names_a_path_of_this_machine():
    """Neither the checkout's own location nor a home directory appears in a
    tracked file: the scripts must work for another user in another place."""
    if shutil.which("git") is None or not (ROOT / ".git").exists():
        pytest.skip("not a git checkout")
    files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, capture_output=True, check=True).stdout
    machine_paths = {str(ROOT), "/root/", "/home/", "/Users/", ".pyenv/versions"}
    home = os.path.expanduser("~")
    if home not in ("/", "~"):
        machine_paths.add(home + "/")
    found = []
    for name in filter(None, files.decode().split("\0")):
        path = ROOT / name
        if not path.is_file() or path == pathlib.Path(__file__).resolve():   # this file names the patterns
            continue
        text = path.read_bytes().decode("utf-8", errors="replace")
        found += [f"{name}: {p}" for p in machine_paths if p in text]
    assert found == []
