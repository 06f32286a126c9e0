"""Long-lived benchmark processes, one per library and thread setting, driven
line by line so that the driver can alternate their repetitions.

Each worker is `python workers.py MODULE` started with the thread settings in
its environment (OpenMP reads them once, at start-up). It imports MODULE from
bench/ and answers requests, one JSON line each: {"call": NAME, "args": [...]}
runs MODULE.worker_NAME(*args) and answers {"ok": result} or {"error": text}.
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def thread_env(threads):
    """The environment of a worker on one thread ("1") or on every core ("all")."""
    env = dict(os.environ)
    count = "1" if str(threads) == "1" else str(os.cpu_count())
    for var in ("OMP_NUM_THREADS", "QULACS_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
        env[var] = count
    return env


class WorkerError(RuntimeError):
    pass


class Worker:
    """One worker process; `call` sends a request and waits for its answer."""

    def __init__(self, module, env=None):
        self.module = module
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__), module], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, cwd=HERE)

    def call(self, name, *args):
        try:
            self.process.stdin.write(json.dumps({"call": name, "args": list(args)}) + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            pass
        line = self.process.stdout.readline()
        if not line:
            self.process.wait()
            raise WorkerError(f"the {self.module} worker ended (status {self.process.returncode}): "
                              f"{self.process.stderr.read()[-2000:]}")
        answer = json.loads(line)
        if "error" in answer:
            raise WorkerError(f"{self.module}.worker_{name}{tuple(args)}: {answer['error']}")
        return answer["ok"]

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def serve(module_name):
    """The worker's side: answer requests until standard input closes."""
    import importlib
    import traceback

    sys.path.insert(0, HERE)
    module = importlib.import_module(module_name)
    out = sys.stdout
    sys.stdout = sys.stderr   # stray prints of a library must not break the protocol
    for line in sys.stdin:
        request = json.loads(line)
        try:
            answer = {"ok": getattr(module, "worker_" + request["call"])(*request["args"])}
        except Exception:
            answer = {"error": traceback.format_exc(limit=3)}
        out.write(json.dumps(answer) + "\n")
        out.flush()


if __name__ == "__main__":
    serve(sys.argv[1])
