#!/usr/bin/env python3
"""Turns the paired runs of bench/run.sh into ratios against targets.

    bench/report.py OUT_DIR MODE BASE GROWTH_LABEL...
    bench/report.py --summary RUNS_JSON

Reads OUT_DIR/times/*.json (bench/pairs.py); writes OUT_DIR/results.csv,
OUT_DIR/growth.csv and OUT_DIR/growth.png, and prints the table. A missed target
is a result, not an error: the exit code is 0 unless the inputs are missing or
unreadable. With --summary, prints each command's times in one file of runs.

Every ratio is paired: the tools took turns, so round i of quorle is divided by
round i of the peer, and the row shows the median of those ratios. Its spread: the
rounds are cut into up to five consecutive batches, and the lowest and highest
batch median are shown beside it, so that one disturbed run does not make the
spread and a drift of the machine's load over the measurement does.
"""
import csv
import json
import os
import statistics
import subprocess
import sys

TOOL_NAMES = {
    "quorle": "quorle",
    "c-sort": "LC_ALL=C sort -f",
    "rust-sort": "rust-coreutils sort -f",
    "locale-sort": "LC_ALL=<locale> sort -f",
    "baseline": "quorle, --baseline",
}
BATCHES = 5


def load_runs(path):
    """Each command's runs, in round order."""
    with open(path) as f:
        results = json.load(f)["results"]
    return {r["command"]: r["runs"] for r in results}


def spread(values):
    """(min, median, max) of the batch medians, and the median of all values."""
    count = min(BATCHES, len(values))
    batches = [values[len(values) * b // count:len(values) * (b + 1) // count] for b in range(count)]
    medians = [statistics.median(b) for b in batches]
    return min(medians), statistics.median(values), max(medians)


def paired(runs, mine, theirs, field):
    a, b = runs[mine], runs[theirs]
    ratios = [x[field] / y[field] for x, y in zip(a, b)]
    return {"value": statistics.median(x[field] for x in a),
            "peer_value": statistics.median(y[field] for y in b),
            "ratio": spread(ratios)}


def verdict(ratio, target):
    if target is None:
        return "-"
    return "PASS" if ratio <= target else "MISS"


def summary(path):
    for name, runs in load_runs(path).items():
        wall = spread([r["wall"] for r in runs])
        cpu = statistics.median(r["user"] + r["system"] for r in runs)
        rss = statistics.median(r["maxrss_kib"] for r in runs)
        print(f"  {name:<12} wall {wall[1] * 1e3:9.2f} ms (batches {wall[0] * 1e3:.2f} to "
              f"{wall[2] * 1e3:.2f})   cpu {cpu * 1e3:9.2f} ms   peak {rss / 1024:7.1f} MiB")


def main():
    if sys.argv[1:2] == ["--summary"]:
        summary(sys.argv[2])
        return
    out_dir, mode, base, *growth = sys.argv[1:]
    times_dir = os.path.join(out_dir, "times")
    with open(os.path.join(times_dir, "manifest.tsv")) as f:
        manifest = {row["corpus"]: row for row in csv.DictReader(f, delimiter="\t")}
    runs = {corpus: load_runs(os.path.join(times_dir, f"{corpus}.json")) for corpus in manifest}

    rows = []  # measure, corpus, subject, figures of paired(), peer, target, unit

    def add(measure, corpus, peer, target, field="wall", mine="quorle", subject="quorle",
            peer_name=None):
        figures = paired(runs[corpus], mine, peer, field)
        rows.append((measure, manifest[corpus]["file"], subject, figures, peer_name or peer, target,
                     "KiB" if field == "maxrss_kib" else "s"))

    # The targets are for English; French and German are shown beside it.
    for lang in ("en", "fr", "de"):
        for peer, target in (("c-sort", 0.22), ("rust-sort", 0.33), ("locale-sort", 0.08)):
            add("time", lang, peer, target if lang == "en" else None)
    for corpus, target in (("ja-sjis", None), ("ja-utf8", None), ("skk", 0.30)):
        add("time", corpus, "c-sort", target)
    # The small inputs, written onto a file and to standard output (suffix -stdout).
    for suffix, way in (("", ""), ("-stdout", ", stdout")):
        for corpus, peer, target in (("small-10k", "c-sort", 0.8), ("small-10k", "rust-sort", None),
                                     ("small-30k", "c-sort", 0.6), ("small-30k", "rust-sort", None),
                                     ("three", "locale-sort", 1.1), ("three", "c-sort", None),
                                     ("three-ja", "locale-sort", 1.1)):
            if corpus + suffix in runs:
                measure = "time, ja_JP" if corpus == "three-ja" else "time"
                add(measure + way, corpus + suffix, peer, target)
    add("time", "degenerate", "shuffled", 3.0, peer_name="quorle, shuffled-200k.txt")
    for peer, target in (("c-sort", None), ("rust-sort", 1.0), ("locale-sort", None)):
        add("peak memory", "en", peer, target, field="maxrss_kib")

    # With --baseline: quorle against the other build, on every corpus.
    for corpus in manifest:
        if "baseline" in runs[corpus]:
            add("time, before", corpus, "baseline", None)
    if "baseline" in runs["en"]:
        add("peak, before", "en", "baseline", None, field="maxrss_kib")

    # Growth: ten times the lines apart, each tool against itself; the two sizes
    # ran in different rounds, so this ratio is of medians, not paired.
    big, small = growth[-1], growth[-3]
    for tool in TOOL_NAMES:
        if tool not in runs[f"words-{big}"]:
            continue
        a = [r["wall"] for r in runs[f"words-{big}"][tool]]
        b = [r["wall"] for r in runs[f"words-{small}"][tool]]
        ratio = statistics.median(a) / statistics.median(b)
        rows.append((f"time {big} / {small}", f"words-{big}.txt", tool,
                     {"value": statistics.median(a), "peer_value": statistics.median(b),
                      "ratio": (ratio, ratio, ratio)},
                     f"{tool} at {small}", 10.0 if tool == "quorle" else None, "s"))

    # Memory beyond the input text, per line, on the largest corpus: not a ratio.
    big_corpus = f"words-{big}"
    big_path = os.path.join(out_dir, "corpora", manifest[big_corpus]["file"])
    big_bytes, big_lines = os.path.getsize(big_path), int(manifest[big_corpus]["lines"])
    beyond = [(r["maxrss_kib"] * 1024 - big_bytes) / big_lines for r in runs[big_corpus]["quorle"]]

    table = []
    for measure, corpus, subject, figures, peer, target, unit in rows:
        low, ratio, high = figures["ratio"]
        table.append({
            "mode": mode, "measure": measure, "corpus": corpus, "subject": subject,
            "value": figures["value"], "peer": peer, "peer_value": figures["peer_value"], "unit": unit,
            "ratio": ratio, "ratio_low": low, "ratio_high": high,
            "target": "" if target is None else target, "result": verdict(ratio, target),
        })
    beyond_target = 40 if mode == "full" else None
    low, middle, high = spread(beyond)
    beyond_row = {"mode": mode, "measure": "memory beyond input", "corpus": manifest[big_corpus]["file"],
                  "subject": "quorle", "value": middle, "peer": "-", "peer_value": 1, "unit": "B/line",
                  "ratio": middle, "ratio_low": low, "ratio_high": high,
                  "target": "" if beyond_target is None else beyond_target,
                  "result": verdict(middle, beyond_target)}

    with open(os.path.join(out_dir, "results.csv"), "w", newline="") as f:
        fields = ["mode", "measure", "corpus", "subject", "value", "peer", "peer_value", "unit",
                  "ratio", "ratio_low", "ratio_high", "target", "result"]
        writer = csv.DictWriter(f, fieldnames=fields)
        writer.writeheader()
        for r in table + [beyond_row]:
            writer.writerow({**r, "value": f"{r['value']:.4g}", "peer_value": f"{r['peer_value']:.4g}",
                             "ratio": f"{r['ratio']:.3f}", "ratio_low": f"{r['ratio_low']:.3f}",
                             "ratio_high": f"{r['ratio_high']:.3f}"})

    def figure(value, unit):
        if unit == "KiB":
            return f"{value / 1024:.1f} MiB"
        return f"{value * 1e3:.1f} ms" if value < 1 else f"{value:.3f} s"

    header = (f"{'measure':<20} {'corpus':<19} {'subject':<11} {'value':>10}   {'peer':<26} "
              f"{'peer value':>10} {'ratio (min-max)':>21} {'target':>8}  result")
    print(f"Ratios ({mode} run; medians of paired runs, wall clock; min-max of the batch medians)")
    print(header)
    print("-" * len(header))
    for r in table:
        target = f"<= {r['target']:g}" if r["target"] != "" else ""
        peer = TOOL_NAMES.get(r["peer"], r["peer"])
        ratio = f"{r['ratio']:.3f} ({r['ratio_low']:.2f}-{r['ratio_high']:.2f})"
        print(f"{r['measure']:<20} {r['corpus']:<19} {r['subject']:<11} {figure(r['value'], r['unit']):>10}   "
              f"{peer:<26} {figure(r['peer_value'], r['unit']):>10} {ratio:>21} {target:>8}  {r['result']}")
    target = f"<= {beyond_target}" if beyond_target else ""
    figures = f"{middle:.1f} ({low:.1f}-{high:.1f}) B a line"
    print(f"{'memory beyond input':<20} {beyond_row['corpus']:<19} {'quorle':<11} {figures:>36}"
          f"{'':>35}{target:>8}  {beyond_row['result']}")
    if "baseline" in runs[big_corpus]:
        before = spread([(r["maxrss_kib"] * 1024 - big_bytes) / big_lines for r in runs[big_corpus]["baseline"]])
        figures = f"{before[1]:.1f} ({before[0]:.1f}-{before[2]:.1f}) B a line"
        print(f"{'memory beyond input':<20} {beyond_row['corpus']:<19} {'baseline':<11} {figures:>36}")
    checked = [r for r in table + [beyond_row] if r["result"] != "-"]
    passed = sum(r["result"] == "PASS" for r in checked)
    print(f"\n{passed} of {len(checked)} targets met. <locale> is en_US.UTF-8 (ja_JP.UTF-8 on the "
          "'time, ja_JP' row); the Japanese corpora run quorle under ja_JP.SJIS and ja_JP.UTF-8.")

    # Growth curve: one line per corpus size, one column per tool.
    tools = [t for t in TOOL_NAMES if t != "baseline"]
    medians = {label: {t: statistics.median(r["wall"] for r in runs[f"words-{label}"][t]) for t in tools}
               for label in growth}
    growth_csv = os.path.join(out_dir, "growth.csv")
    with open(growth_csv, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["lines"] + tools)
        for label in growth:
            lines = int(manifest[f"words-{label}"]["lines"])
            writer.writerow([lines] + [f"{medians[label][t]:.4f}" for t in tools])
    print(f"\nTime against line count (words-*.txt, seconds)")
    print(f"{'lines':>10} " + " ".join(f"{TOOL_NAMES[t]:>24}" for t in tools))
    for label in growth:
        lines = int(manifest[f"words-{label}"]["lines"])
        print(f"{lines:>10} " + " ".join(f"{medians[label][t]:>24.3f}" for t in tools))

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
