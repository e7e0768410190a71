#!/usr/bin/python3
"""The Python module beside the tool and the C++ interface, as Markdown tables.

Small texts encrypted and decrypted a second: through the module, through the tool started
once per text (the key in SKARNEL_KEY), and through the C++ interface (python_texts_bench);
then one 64 MiB file encrypted and decrypted with encrypt_file and decrypt_file and with the
tool, alternately, medians of the repetitions. Run from a release build:

    cmake --build build --target skarnel skarnel_python python_texts_bench
    python/bench/compare.py [--build build] [--reps 5] [--texts 3000] [--size-mib 64]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

KEY = "Tulip-Harbour-4417-Quay"
# The text of python_texts_bench, 294 bytes.
TEXT = ("Meet at the north gate at noon. Bring the ledger and the keys to the boathouse; we "
        "leave at dusk. ") * 3


def prose(size):
    """English-like lines, the same every run, as a file that compresses as text does."""
    words = ("the of and to in is you that it he was for on are as with his they at be this "
             "have from or one had by word but not what all were we when your can said there "
             "use an each which she do how their if will up other about out many then them "
             "garden river window message cipher harbour lantern ledger").split()
    out, x, line = bytearray(), 12345, 0
    while len(out) < size:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        word = words[(x >> 8) % len(words)].encode()
        line += len(word) + 1
        out += word + (b"\n" if line > 72 else b" ")
        line = 0 if line > 72 else line
    return bytes(out[:size])


def rate(count, run):
    start = time.perf_counter()
    for _ in range(count):
        run()
    return count / (time.perf_counter() - start)


def median_rate(reps, count, run):
    return statistics.median(rate(count, run) for _ in range(reps))


def tool_text(tool, *args, stdin):
    env = dict(os.environ, SKARNEL_KEY=KEY)
    return subprocess.run([tool, "text", *args], input=stdin, env=env, check=True,
                          capture_output=True).stdout


def cpp_rates(bench):
    done = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true"], check=True,
                          capture_output=True, text=True)
    rates = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rates[b["run_name"]] = b["items_per_second"]
    return rates["BM_EncryptSmallText"], rates["BM_DecryptSmallText"]


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", type=Path)
    parser.add_argument("--reps", default=5, type=int)
    parser.add_argument("--texts", default=3000, type=int)
    parser.add_argument("--tool-texts", default=200, type=int)
    parser.add_argument("--size-mib", default=64, type=int)
    o = parser.parse_args()
    sys.path.insert(0, str(o.build / "python"))
    import skarnel

    tool = str(o.build / "cli" / "skarnel")
    message = skarnel.encrypt_text(TEXT, KEY)
    module = (median_rate(o.reps, o.texts, lambda: skarnel.encrypt_text(TEXT, KEY)),
              median_rate(o.reps, o.texts, lambda: skarnel.decrypt_text(message, KEY)))
    per_run = (median_rate(o.reps, o.tool_texts,
                           lambda: tool_text(tool, "encrypt", stdin=TEXT.encode())),
               median_rate(o.reps, o.tool_texts,
                           lambda: tool_text(tool, "decrypt", stdin=message.encode())))
    cpp = cpp_rates(str(o.build / "python" / "python_texts_bench"))

    print(f"Small texts ({len(TEXT)} bytes), texts a second, medians of {o.reps} runs:\n")
    print("| through | encrypt | decrypt |\n|---|---:|---:|")
    for name, (enc, dec) in (("the Python module", module), ("the C++ interface", cpp),
                             ("the tool, started once a text", per_run)):
        print(f"| {name} | {enc:,.0f} | {dec:,.0f} |")

    work = Path(tempfile.mkdtemp(prefix="skarnel-pybench-", dir=os.environ.get("TMPDIR")))
    try:
        size = o.size_mib << 20
        source = work / "prose.txt"
        source.write_bytes(prose(size))
        encrypted, out = work / "prose.zqk", work / "out.txt"
        env = dict(os.environ, SKARNEL_KEY=KEY)
        runs = {
            ("module", "encrypt"): lambda: skarnel.encrypt_file(source, encrypted, key=KEY,
                                                                force=True),
            ("tool", "encrypt"): lambda: subprocess.run(
                [tool, "encrypt", "-q", "--force", "-o", str(encrypted), str(source)], env=env,
                check=True),
            ("module", "decrypt"): lambda: skarnel.decrypt_file(encrypted, out, key=KEY,
                                                                force=True),
            ("tool", "decrypt"): lambda: subprocess.run(
                [tool, "decrypt", "-q", "--force", "-o", str(out), str(encrypted)], env=env,
                check=True),
        }
        times = {k: [] for k in runs}
        for _ in range(o.reps):
            for key in runs:  # each encryption before the decryptions that read it
                if key[1] == "encrypt":
                    times[key].append(timed(runs[key]))
            for key in runs:
                if key[1] == "decrypt":
                    times[key].append(timed(runs[key]))
        assert out.read_bytes() == source.read_bytes()
        mb = size / 1e6
        print(f"\nOne {o.size_mib} MiB text file, MB/s (10^6 bytes), medians of {o.reps} "
              "alternating runs:\n")
        print("| through | encrypt_file | decrypt_file |\n|---|---:|---:|")
        for who in ("module", "tool"):
            enc = mb / statistics.median(times[(who, "encrypt")])
            dec = mb / statistics.median(times[(who, "decrypt")])
            print(f"| {'the Python module' if who == 'module' else 'the tool'} | {enc:.0f} | "
                  f"{dec:.0f} |")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
