#!/usr/bin/env python3
"""Turns the timings and memory figures of bench/run.sh into ratios against targets.

    bench/report.py OUT_DIR MODE BASE GROWTH_LABEL...

Reads OUT_DIR/times/*.json (hyperfine) and OUT_DIR/times/memory/*.txt
(/usr/bin/time -v); writes OUT_DIR/results.csv, OUT_DIR/growth.csv and
OUT_DIR/growth.png, and prints the table. A missed target is a result, not an
error: the exit code is 0 unless the inputs are missing or unreadable.
"""
import csv
import json
import os
import re
import subprocess
import sys

TOOL_NAMES = {
    "quorle": "quorle",
    "c-sort": "LC_ALL=C sort -f",
    "rust-sort": "rust-coreutils sort -f",
    "locale-sort": "LC_ALL=<locale> sort -f",
}


def load_times(times_dir, corpus):
    """Median wall time in seconds of each tool on the corpus."""
    with open(os.path.join(times_dir, f"{corpus}.json")) as f:
        results = json.load(f)["results"]
    return {r["command"]: r["median"] for r in results}


def load_peak_kib(path):
    with open(path) as f:
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    if not match:
        raise ValueError(f"no peak memory in {path}")
    return int(match.group(1))


def verdict(ratio, target):
    if target is None:
        return "-"
    return "PASS" if ratio <= target else "MISS"


def main():
    out_dir, mode, base, *growth = sys.argv[1:]
    times_dir = os.path.join(out_dir, "times")
    with open(os.path.join(times_dir, "manifest.tsv")) as f:
        manifest = {row["corpus"]: row for row in csv.DictReader(f, delimiter="\t")}

    rows = []  # measure, corpus, quorle value, peer, peer value, target

    # The targets are for English; French and German are shown beside it.
    for lang in ("en", "fr", "de"):
        t = load_times(times_dir, lang)
        for peer, target in (("c-sort", 0.25), ("rust-sort", 0.40), ("locale-sort", 0.10)):
            rows.append(("time", manifest[lang]["file"], t["quorle"], peer, t[peer],
                         target if lang == "en" else None))
    for corpus, target in (("ja-sjis", 0.5), ("ja-utf8", None), ("skk", 0.35)):
        t = load_times(times_dir, corpus)
        rows.append(("time", manifest[corpus]["file"], t["quorle"], "c-sort", t["c-sort"], target))
    for corpus, peer, target in (("small-10k", "c-sort", 1.0), ("small-10k", "rust-sort", None),
                                 ("small-30k", "c-sort", 0.8), ("small-30k", "rust-sort", None),
                                 ("three", "locale-sort", 1.3), ("three", "c-sort", None)):
        t = load_times(times_dir, corpus)
        rows.append(("time", manifest[corpus]["file"], t["quorle"], peer, t[peer], target))

    degenerate, shuffled = load_times(times_dir, "degenerate"), load_times(times_dir, "shuffled")
    rows.append(("time", manifest["degenerate"]["file"], degenerate["quorle"],
                 f"quorle, {manifest['shuffled']['file']}", shuffled["quorle"], 3.0))

    mem_dir = os.path.join(times_dir, "memory")
    peaks = {tool: load_peak_kib(os.path.join(mem_dir, f"{tool}.txt")) for tool in TOOL_NAMES}
    for peer, target in (("c-sort", 0.6), ("rust-sort", 1.2), ("locale-sort", None)):
        rows.append(("peak memory", f"en-{base}.txt", peaks["quorle"], peer, peaks[peer], target))

    growth_times = {label: load_times(times_dir, f"words-{label}") for label in growth}
    big, small = growth[-1], growth[-3]  # ten times the lines apart
    growth_name = f"time {big} / time {small}"
    for tool in TOOL_NAMES:
        ratio_target = 10.0 if tool == "quorle" else None
        rows.append((growth_name, f"words-{big}.txt", growth_times[big][tool],
                     f"{tool} at {small}", growth_times[small][tool], ratio_target, tool))

    # Memory beyond the input text, per line, on the largest corpus: not a ratio.
    with open(os.path.join(mem_dir, "quorle-big.tsv")) as f:
        big_file, big_bytes, big_lines = f.read().split("\t")
    beyond = (load_peak_kib(os.path.join(mem_dir, "quorle-big.txt")) * 1024 - int(big_bytes)) / int(big_lines)

    # The table: quorle's figure, the peer's, their ratio and the target.
    table = []
    for row in rows:
        measure, corpus, mine, peer, theirs, target = row[:6]
        ratio = mine / theirs
        subject = row[6] if len(row) > 6 else "quorle"
        unit = "KiB" if measure == "peak memory" else "s"
        table.append({
            "mode": mode, "measure": measure, "corpus": corpus, "subject": subject,
            "value": mine, "peer": peer, "peer_value": theirs, "unit": unit,
            "ratio": ratio, "target": "" if target is None else target,
            "result": verdict(ratio, target),
        })

    with open(os.path.join(out_dir, "results.csv"), "w", newline="") as f:
        fields = ["mode", "measure", "corpus", "subject", "value", "peer", "peer_value", "unit",
                  "ratio", "target", "result"]
        writer = csv.DictWriter(f, fieldnames=fields)
        writer.writeheader()
        for r in table:
            writer.writerow({**r, "value": f"{r['value']:.4g}", "peer_value": f"{r['peer_value']:.4g}",
                             "ratio": f"{r['ratio']:.3f}"})

    def figure(value, unit):
        return f"{value / 1024:.0f} MiB" if unit == "KiB" else f"{value:.3f} s"

    header = f"{'measure':<18} {'corpus':<18} {'subject':<11} {'value':>10}   {'peer':<26} {'peer value':>10} {'ratio':>7} {'target':>8}  result"
    print(f"Ratios ({mode} run; times are hyperfine medians, wall clock)")
    print(header)
    print("-" * len(header))
    for r in table:
        target = f"<= {r['target']:g}" if r["target"] != "" else ""
        peer = TOOL_NAMES.get(r["peer"], r["peer"])
        print(f"{r['measure']:<18} {r['corpus']:<18} {r['subject']:<11} {figure(r['value'], r['unit']):>10}   "
              f"{peer:<26} {figure(r['peer_value'], r['unit']):>10} {r['ratio']:>7.3f} {target:>8}  {r['result']}")
    beyond_target = 45 if mode == "full" else None
    print(f"{'memory beyond input':<18} {big_file:<18} {'quorle':<11} {beyond:>8.1f} B a line"
          f"{'':>38}{'<= 45' if beyond_target else '':>8}  {verdict(beyond, beyond_target)}")
    table.append({"mode": mode, "measure": "memory beyond input", "corpus": big_file,
                  "subject": "quorle", "value": beyond, "peer": "-", "peer_value": 1, "unit": "B/line",
                  "ratio": beyond, "target": "" if beyond_target is None else beyond_target,
                  "result": verdict(beyond, beyond_target)})
    checked = [r for r in table if r["result"] != "-"]
    passed = sum(r["result"] == "PASS" for r in checked)
    print(f"\n{passed} of {len(checked)} targets met. <locale> is en_US.UTF-8; the Japanese corpora "
          "run quorle under ja_JP.SJIS and ja_JP.UTF-8.")

    # Growth curve: one line per corpus size, one column per tool.
    tools = list(TOOL_NAMES)
    growth_csv = os.path.join(out_dir, "growth.csv")
    with open(growth_csv, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["lines"] + tools)
        for label in growth:
            lines = int(manifest[f"words-{label}"]["lines"])
            writer.writerow([lines] + [f"{growth_times[label][t]:.4f}" for t in tools])
    print(f"\nTime against line count (words-*.txt, seconds)")
    print(f"{'lines':>10} " + " ".join(f"{TOOL_NAMES[t]:>24}" for t in tools))
    for label in growth:
        lines = int(manifest[f"words-{label}"]["lines"])
        print(f"{lines:>10} " + " ".join(f"{growth_times[label][t]:>24.3f}" for t in tools))

    plot(out_dir, growth_csv, mode)
    print(f"\nWrote {os.path.join(out_dir, 'results.csv')}, {growth_csv}, {os.path.join(out_dir, 'growth.png')}")


def plot(out_dir, growth_csv, mode):
    script = f"""
set terminal pngcairo noenhanced size 900,600 font ",11"
set output "{os.path.join(out_dir, 'growth.png')}"
set datafile separator ","
set key top left
set logscale xy
set grid
set title "Sorting time against line count ({mode} run, mixed-case word lines)"
set xlabel "lines"
set ylabel "wall time (s, median)"
set format x "%.0s%c"
plot "{growth_csv}" using 1:2 with linespoints lw 2 title "quorle (en_US.UTF-8)", \\
     "" using 1:3 with linespoints title "LC_ALL=C sort -f", \\
     "" using 1:5 with linespoints title "LC_ALL=en_US.UTF-8 sort -f", \\
     "" using 1:4 with linespoints dt 2 title "rust-coreutils sort -f"
"""
    script_path = os.path.join(out_dir, "growth.gp")
    with open(script_path, "w") as f:
        f.write(script)
    subprocess.run(["gnuplot", script_path], check=True)


if __name__ == "__main__":
    main()
