"""Prints, one per line, what the set-up scripts install into a venv before
building: the build requirements of pyproject.toml, the build tools, the
runtime dependencies and the test dependencies. With the package built
without build isolation, this one environment serves the build, the tests,
the demonstration and the editable development install."""
import pathlib
import sys
import tomllib

# scikit-build-core asks for these only when the system has none recent
# enough, and a build without isolation cannot fetch them: install them always.
BUILD_TOOLS = ["cmake>=3.24", "ninja"]


def requirements(pyproject):
    project = pyproject["project"]
    return (pyproject["build-system"]["requires"] + BUILD_TOOLS + project["dependencies"]
            + project["optional-dependencies"]["test"])


if __name__ == "__main__":
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    with open(root / "pyproject.toml", "rb") as f:
        print("\n".join(requirements(tomllib.load(f))))
