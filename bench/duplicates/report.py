#!/usr/bin/env python3
"""Reads the runs of run.sh and prints, per minimum size, the median wall time and peak memory of each
contender, the median of the per-round ratios ours / pipeline, whether every contender found the same
groups, the hashing throughput of ours against OpenSSL, our walk against a bare `find`, and our peak
memory per searched file over that of an empty search.

    report.py RESULTS_DIR CORPUS REPEAT POOL THREADS MIN_SIZE...
"""
import json
import os
import re
import statistics
import sys



def parse_time(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    rss_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return seconds, rss_kb


def blocks(path, skip_summary=False, strip_hash=False):
    """Groups written one path per line, groups separated by one empty line."""
    groups, current = [], []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    if skip_summary:
        while lines and lines[-1] == "":
            lines.pop()
        lines = lines[:-1]  # tavio-bench: the last line is the summary
    for line in lines:
        if line == "":
            if current:
                groups.append(current)
            current = []
        else:
            current.append(line[66:] if strip_hash else line)
    if current:
        groups.append(current)
    return {frozenset(g) for g in groups if len(g) >= 2}


def stages(out, name, min_size, repeat):
    walks, hashes = [], []
    for i in range(1, repeat + 1):
        text = open(os.path.join(out, "%s.%d.%d.err" % (name, min_size, i)), encoding="utf-8").read()
        m = re.search(r"enumerating=(\S+) hashing=(\S+)", text)
        if m:
            walks.append(float(m.group(1)))
            hashes.append(float(m.group(2)))
    if not walks:
        return None, None
    return statistics.median(walks), statistics.median(hashes)


def main():
    out, corpus, repeat, pool, threads = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
    min_sizes = [int(m) for m in sys.argv[6:]]
    names = [("tavio", "ours, default mode"), ("tavio-1-thread", "ours, one thread"),
             ("tavio-%s-threads" % pool, "ours, %s hashing threads" % pool),
             ("pipeline", "find + sha256sum (xargs -P %s)" % pool)]
    openssl_text = open(os.path.join(out, "openssl.txt")).read()
    m = re.search(r"^sha256\s+([\d.]+)k", openssl_text, re.M)
    openssl_bps = float(m.group(1)) * 1000 if m else None
    print()
    print("Median of %d warm-cache rounds per contender, interleaved in rotating order." % repeat)
    for min_size in min_sizes:
        facts = json.load(open(os.path.join(out, "facts.%d.json" % min_size)))
        runs = {name: [parse_time(os.path.join(out, "%s.%d.%d.time" % (name, min_size, i)))
                       for i in range(1, repeat + 1)] for name, _ in names}
        reference = blocks(os.path.join(out, "tavio.%d.1.out" % min_size), skip_summary=True)
        print()
        print("Minimum size %d bytes: %d candidates, %.2f GB to hash" % (min_size, facts["candidates"],
                                                                        facts["candidateBytes"] / 1e9))
        print("%-40s %8s %9s %9s %10s %7s  %s" % ("contender", "wall s", "÷pipe", "peak MiB", "÷pipe",
                                                  "groups", "same groups"))
        pipe_walls = [r[0] for r in runs["pipeline"]]
        pipe_rss = [r[1] for r in runs["pipeline"]]
        for name, label in names:
            walls = [r[0] for r in runs[name]]
            rss = [r[1] for r in runs[name]]
            ratio = statistics.median(w / p for w, p in zip(walls, pipe_walls))
            rss_ratio = statistics.median(a / b for a, b in zip(rss, pipe_rss))
            groups = blocks(os.path.join(out, "%s.%d.1.out" % (name, min_size)),
                            skip_summary=name != "pipeline", strip_hash=name == "pipeline")
            same = "—" if name == "tavio" else ("yes" if groups == reference else "NO: %d only ours, %d only theirs"
                                                % (len(reference - groups), len(groups - reference)))
            print("%-40s %8.3f %9.2f %9.1f %10.2f %7d  %s" % (label, statistics.median(walls), ratio,
                                                              statistics.median(rss) / 1024, rss_ratio,
                                                              len(groups), same))
        for name, _ in names[:3]:
            walk, hashing = stages(out, name, min_size, repeat)
            if hashing:
                bps = facts["candidateBytes"] / hashing
                vs = (" = %.2f cores' worth of OpenSSL's one-core %.2f GB/s" % (bps / openssl_bps, openssl_bps / 1e9)
                      if openssl_bps else "")
                print("  %-22s walk %.3f s, hashing %.3f s: %.2f GB/s%s" % (name, walk, hashing, bps / 1e9, vs))
        read_wall = statistics.median(parse_time(os.path.join(out, "read.%d.%d.time" % (min_size, i)))[0]
                                      for i in range(1, repeat + 1))
        if read_wall > 0:
            bps = facts["candidateBytes"] / read_wall
            vs = " = %.2f cores' worth" % (bps / openssl_bps) if openssl_bps else ""
            print("  reading the candidates without hashing (cat on %s processes): %.3f s, %.2f GB/s%s"
                  % (threads, read_wall, bps / 1e9, vs))
        walk_ratios = []
        for i in range(1, repeat + 1):
            text = open(os.path.join(out, "tavio.%d.%d.err" % (min_size, i)), encoding="utf-8").read()
            m = re.search(r"enumerating=(\S+)", text)
            if m:
                find_wall = parse_time(os.path.join(out, "find.%d.%d.time" % (min_size, i)))[0]
                walk_ratios.append(float(m.group(1)) / find_wall)
        if walk_ratios:
            print("  walk of the default mode ÷ bare find: %.2f (find %.3f s)"
                  % (statistics.median(walk_ratios),
                     statistics.median(parse_time(os.path.join(out, "find.%d.%d.time" % (min_size, i)))[0]
                                       for i in range(1, repeat + 1))))
        summary = open(os.path.join(out, "tavio.%d.1.out" % min_size), encoding="utf-8",
                       errors="surrogateescape").read().strip().split("\n")[-1]
        scanned = int(re.search(r"scanned=(\d+)", summary).group(1))
        empty_kb = statistics.median(parse_time(os.path.join(out, "tavio-empty.%d.%d.time" % (min_size, i)))[1]
                                     for i in range(1, repeat + 1))
        full_kb = statistics.median(r[1] for r in runs["tavio"])
        pairs_kb = statistics.median(parse_time(os.path.join(out, "tavio-pairs.%d.%d.time" % (min_size, i)))[1]
                                     for i in range(1, repeat + 1))
        if scanned:
            print("  peak memory over an empty search: %.1f MiB for %d searched files = %.0f B per file"
                  % ((full_kb - empty_kb) / 1024, scanned, (full_kb - empty_kb) * 1024 / scanned))
            print("  peak memory over a search of 32 small files (every hashing worker, the hashing code): "
                  "%.1f MiB = %.0f B per file" % ((full_kb - pairs_kb) / 1024, (full_kb - pairs_kb) * 1024 / scanned))


if __name__ == "__main__":
    main()
