"""The README's python blocks run as pasted.

Each ```python block of README.md runs on its own in a fresh interpreter,
started in an empty folder with figures on Matplotlib's Agg backend, and must
succeed; the ```text block right after it is what it must print (whitespace
normalised, as doctest does).
"""
import doctest
import os
import pathlib
import re
import subprocess
import sys

import pytest

README = pathlib.Path(__file__).resolve().parents[1] / "README.md"
FENCE = re.compile(r"^```(\w*)\n(.*?)^```$", re.MULTILINE | re.DOTALL)
HEADING = re.compile(r"^#+ (.*)$", re.MULTILINE)


def readme_examples(text):
    """(heading, code, expected output or None) for each python block, in
    order: the expected output is a text block that follows with nothing but
    blank lines between."""
    fences = list(FENCE.finditer(text))
    examples = []
    for i, fence in enumerate(fences):
        if fence.group(1) != "python":
            continue
        following = fences[i + 1] if i + 1 < len(fences) else None
        expected = None
        if following and following.group(1) == "text" and not text[fence.end():following.start()].strip():
            expected = following.group(2)
        headings = HEADING.findall(text, 0, fence.start())
        examples.append((headings[-1] if headings else "top", fence.group(2), expected))
    return examples


EXAMPLES = readme_examples(README.read_text(encoding="utf-8"))


def test_every_readme_example_shows_its_output():
    assert EXAMPLES, "no python block found in README.md"
    assert [heading for heading, _, expected in EXAMPLES if expected is None] == []


def test_output_blocks_are_read_as_the_following_text_block():
    text = "# A\n```python\nprint(1)\n```\n\n```text\n1\n```\n## B\n```python\npass\n```\n```bash\nls\n```\n"
    assert readme_examples(text) == [("A", "print(1)\n", "1\n"), ("B", "pass\n", None)]


def example_id(heading):
    """The name in backticks that a section heading holds, else the heading."""
    name = re.search(r"`([^`]+)`", heading)
    return name.group(1) if name else heading


@pytest.mark.parametrize("heading, code, expected", EXAMPLES, ids=[example_id(h) for h, _, _ in EXAMPLES])
def test_readme_example_runs_in_a_fresh_interpreter(heading, code, expected, tmp_path):
    env = dict(os.environ, MPLBACKEND="Agg")
    env.pop("PYTHONPATH", None)
    run = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, env=env, capture_output=True, text=True,
                         timeout=600)
    assert run.returncode == 0, run.stderr
    if expected is not None:
        checker = doctest.OutputChecker()
        assert checker.check_output(expected, run.stdout, doctest.NORMALIZE_WHITESPACE | doctest.ELLIPSIS), \
            f"expected:\n{expected}\ngot:\n{run.stdout}"
