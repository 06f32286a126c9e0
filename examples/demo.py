"""A short tour of velmora_alg: every algorithm once, on small data, seeded.

Each step prints what it computed, the answer and the time it took; figures
are saved as PNG files into one folder (printed at the start). Run it from
anywhere: python examples/demo.py [output-folder]
"""
import os
import pathlib
import sys
import time

if not os.environ.get("DISPLAY"):
    os.environ.setdefault("MPLBACKEND", "Agg")

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from tour import STEPS  # noqa: E402


def main():
    out_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "demo_output").resolve()
    out_dir.mkdir(parents=True, exist_ok=True)
    print(f"velmora_alg tour; figures go to {out_dir}\n")
    total = time.perf_counter()
    for title, step in STEPS:
        print(f"== {title}")
        start = time.perf_counter()
        step(out_dir)
        print(f"   ({time.perf_counter() - start:.2f} s)\n")
    print(f"tour done in {time.perf_counter() - total:.1f} s; figures in {out_dir}")


if __name__ == "__main__":
    main()
