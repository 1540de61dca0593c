#!/usr/bin/env python3
"""Reads the runs of run.sh and prints times, peak memory, ratios to ours, the group check and the
hashing throughput against OpenSSL.

    report.py RESULTS_DIR CORPUS MIN_SIZE REPEAT POOL
"""
import json
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus as corpus_module  # noqa: E402


def parse_time(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    rss_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return seconds, rss_kb


def blocks(path, skip_summary=False):
    """Groups written as paths one per line, groups separated by one empty line."""
    groups, current = [], []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    if skip_summary:
        # tavio-bench: the last line is the summary.
        while lines and lines[-1] == "":
            lines.pop()
        lines = lines[:-1]
    for line in lines:
        if line == "":
            if current:
                groups.append(current)
            current = []
        else:
            current.append(line)
    if current:
        groups.append(current)
    return groups


def rdfind_groups(path):
    by_id = {}
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split(" ", 7)
            if len(fields) < 8:
                continue
            by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return list(by_id.values())


def normalised(groups, base, eligible):
    result = set()
    for group in groups:
        files = frozenset(p for p in (os.path.normpath(os.path.join(base, g)) for g in group) if p in eligible)
        if len(files) >= 2:
            result.add(files)
    return result


def summary_line(path):
    lines = [l for l in open(path, encoding="utf-8").read().split("\n") if l]
    return dict(kv.split("=", 1) for kv in lines[-1].split())


def stages(out, name, repeat):
    """Median walk and hashing seconds over the runs, from tavio-bench's stage line."""
    walks, hashes = [], []
    for i in range(1, repeat + 1):
        text = open(os.path.join(out, "%s.%d.err" % (name, i)), encoding="utf-8").read()
        m = re.search(r"enumerating=(\S+) hashing=(\S+)", text)
        if m:
            walks.append(float(m.group(1)))
            hashes.append(float(m.group(2)))
    if not walks:
        return None, None
    return statistics.median(walks), statistics.median(hashes)


def main():
    out, corpus, min_size, repeat, pool = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    facts = json.load(open(os.path.join(out, "facts.json")))
    eligible = {path for path, _ in corpus_module.eligible_files(corpus, min_size)}
    rotational = open(os.path.join(out, "rotational")).read().strip()

    tools = [("tavio", "ours, automatic (%s)" % ("one worker: the disk says it rotates" if rotational == "1"
                                                    else "hashing pool" if rotational == "0" else "disk unknown")),
             ("tavio-1-thread", "ours, one thread"),
             ("tavio-%s-threads" % pool, "ours, %s hashing threads" % pool),
             ("jdupes", "jdupes"), ("fdupes", "fdupes"), ("rdfind", "rdfind"), ("rmlint", "rmlint")]
    figures = {}
    for name, _ in tools:
        runs = [parse_time(os.path.join(out, "%s.%d.time" % (name, i))) for i in range(1, repeat + 1)]
        figures[name] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))

    ours_groups = normalised(blocks(os.path.join(out, "tavio.1.out"), skip_summary=True), out, eligible)
    group_sets = {"tavio": ours_groups}
    for name in ("tavio-1-thread", "tavio-%s-threads" % pool):
        group_sets[name] = normalised(blocks(os.path.join(out, name + ".1.out"), skip_summary=True), out, eligible)
    for name in ("jdupes", "fdupes"):
        group_sets[name] = normalised(blocks(os.path.join(out, name + ".1.out")), out, eligible)
    group_sets["rdfind"] = normalised(rdfind_groups(os.path.join(out, "rdfind.groups")), out, eligible)
    group_sets["rmlint"] = normalised(blocks(os.path.join(out, "rmlint.groups")), out, eligible)

    ours_time, ours_rss = figures["tavio"]
    print()
    print("Corpus: %s files under %s; %d candidates of at least %d bytes, %.2f GB to hash"
          % (summary_line(os.path.join(out, "tavio.1.out"))["scanned"], corpus, facts["candidates"], min_size,
             facts["candidateBytes"] / 1e9))
    print("Median of %d warm-cache runs per tool. Ratios are tool / ours (above 1: ours is faster or leaner)." % repeat)
    print()
    print("%-52s %9s %8s %11s %8s %7s  %s" % ("tool", "wall s", "×ours", "peak MiB", "×ours", "groups", "same groups as ours"))
    for name, label in tools:
        wall, rss = figures[name]
        groups = group_sets[name]
        if name == "tavio":
            same = "—"
        elif groups == ours_groups:
            same = "yes"
        else:
            same = "NO: %d only ours, %d only theirs" % (len(ours_groups - groups), len(groups - ours_groups))
        print("%-52s %9.3f %8.2f %11.1f %8.2f %7d  %s"
              % (label, wall, wall / ours_time, rss / 1024, rss / ours_rss, len(groups), same))

    peers = ["jdupes", "fdupes", "rdfind", "rmlint"]
    fastest = min(peers, key=lambda n: figures[n][0])
    leanest = min(peers, key=lambda n: figures[n][1])

    openssl_text = open(os.path.join(out, "openssl.txt")).read()
    m = re.search(r"^sha256\s+([\d.]+)k", openssl_text, re.M)
    openssl_bps = float(m.group(1)) * 1000 if m else None
    print()
    for name in ("tavio-1-thread", "tavio-%s-threads" % pool, "tavio"):
        enum_s, hash_s = stages(out, name, repeat)
        if hash_s:
            bps = facts["candidateBytes"] / hash_s
            ratio = " = %.2f × OpenSSL's %.2f GB/s" % (bps / openssl_bps, openssl_bps / 1e9) if openssl_bps else ""
            print("%-24s walk %.3f s, hashing %.3f s: %.2f GB/s%s" % (name, enum_s, hash_s, bps / 1e9, ratio))

    single = stages(out, "tavio-1-thread", repeat)[1]
    print()
    print("Targets:")
    print("  time ≤ fastest peer (%s, %.3f s): ours %.3f s — %s"
          % (fastest, figures[fastest][0], ours_time, "met" if ours_time <= figures[fastest][0] else "NOT met"))
    pooled = figures["tavio-%s-threads" % pool][0]
    print("  (with the hashing pool forced on: %.3f s — %s)"
          % (pooled, "met" if pooled <= figures[fastest][0] else "not met"))
    if single and openssl_bps:
        r = facts["candidateBytes"] / single / openssl_bps
        print("  single-thread hashing ≥ 0.85 × OpenSSL: %.2f — %s" % (r, "met" if r >= 0.85 else "NOT met"))
    print("  peak memory ≤ 2 × leanest peer (%s, %.1f MiB): ours %.1f MiB — %s"
          % (leanest, figures[leanest][1] / 1024, ours_rss / 1024,
             "met" if ours_rss <= 2 * figures[leanest][1] else "NOT met"))
    all_same = all(group_sets[n] == ours_groups for n in peers)
    print("  groups equal to every peer's: %s" % ("yes" if all_same else "NO"))


if __name__ == "__main__":
    main()
