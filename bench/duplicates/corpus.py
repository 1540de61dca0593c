#!/usr/bin/env python3
"""Reproducible corpus for the duplicate benchmark, and the reference facts the benchmark checks against.

    corpus.py generate DIR     build the tree under DIR (same seed, same tree, byte for byte)
    corpus.py facts DIR MIN    print the candidate count and bytes under the benchmark's rules, as JSON
    corpus.py candidates DIR MIN   print the candidates' paths, each ended by a NUL byte
    corpus.py home DIR         grow a fake home around a corpus: DIR/Applications with application
                               bundles and DIR/Library with their data and leftovers (for scan_vs_du)

TAVIO_BENCH_SCALE (default 1) multiplies every count of the duplicate corpus, so that a smaller machine
or a quicker run gets the same mix in fewer files (0.5: about 54,000 files, 3.7 GB).

The tree mixes what a real home folder holds: many unique small files, large files of unique size,
same-size files whose content differs (at the start, in the middle or only in the last bytes), true
duplicate groups of 2 to 10 copies, nested folders with Cyrillic names and blanks, hidden files and
folders (".Trash" too), hard links, symbolic links to files and folders (inside and outside the tree,
broken ones too) and empty files.
"""
import json
import os
import random
import sys

SEED = 20240611
SCALE = float(os.environ.get("TAVIO_BENCH_SCALE", "1"))
VERSION = "tavio-duplicates-corpus-3" + ("" if SCALE == 1 else "-scale-%g" % SCALE)
MIB = 1024 * 1024
POOL_BYTES = 64 * MIB

N_DIRS = max(1, round(2400 * SCALE))
N_SMALL = max(1, round(104_000 * SCALE))
SMALL_MAX = 128 * 1024
SMALL_COPY_SHARE = 0.05
N_EMPTY = max(1, round(1_500 * SCALE))
N_UNIQUE_LARGE = max(1, round(300 * SCALE))
N_SAME_SIZE_SETS = max(1, round(100 * SCALE))
N_DUP_GROUPS = max(1, round(250 * SCALE))
N_BIG_DUP_GROUPS = max(1, round(12 * SCALE))
N_FILE_LINKS = max(1, round(300 * SCALE))
N_DIR_LINKS = max(1, round(30 * SCALE))
N_BROKEN_LINKS = max(1, round(20 * SCALE))
N_HARD_LINKED_COPIES = max(1, round(40 * SCALE))
N_HARD_LINK_ONLY = max(1, round(30 * SCALE))

DIR_WORDS = ["Документы", "фото 2019", "Projects", "music", "archive", "backup", "Загрузки", "src",
             "data", "old stuff", "work", "2021", "images", "video", "notes", "misc", "release-1.2",
             "Рабочий стол", "build", "exports"]
HIDDEN_DIR_WORDS = [".cache", ".config", ".local", ".thumbnails", ".git", ".hidden"]
FILE_STEMS = ["report", "IMG_", "track", "отчёт", "scan", "draft", "photo", "clip", "dump", "file",
              "Копия ", "notes ", "data_", "part", "export"]
FILE_EXTS = [".bin", ".jpg", ".pdf", ".txt", ".mp3", ".dat", ".zip", ".mov", ".docx", ""]


class Corpus:
    def __init__(self, root):
        self.root = root
        self.rng = random.Random(SEED)
        self.pool = memoryview(random.Random(SEED + 1).randbytes(POOL_BYTES))
        self.dirs = []          # (relative path, hidden)
        self.used_sizes = set()
        self.names = set()
        self.next_identity = 1
        self.files = 0
        self.bytes = 0

    # --- content: a 16-byte identity header, then a slice of the pool chosen by the identity;
    # a variant changes 16 bytes at a chosen position so same-size files differ only there.
    def write(self, rel, size, identity, variant=None, where=0):
        path = os.path.join(self.root, rel)
        with open(path, "wb") as f:
            if size == 0:
                pass
            else:
                head = identity.to_bytes(16, "little")
                if size <= 16:
                    f.write(head[:size])
                else:
                    remaining = size - 16
                    offset = (identity * 1_048_583) % (POOL_BYTES - 4096)
                    parts = [head]
                    while remaining > 0:
                        take = min(remaining, POOL_BYTES - offset)
                        parts.append(self.pool[offset:offset + take])
                        remaining -= take
                        offset = 0
                    data = b"".join(parts)
                    if variant is not None:
                        pos = max(16, min(size - 16, where))
                        data = data[:pos] + variant.to_bytes(16, "little") + data[pos + 16:]
                        data = data[:size]
                    f.write(data)
        self.files += 1
        self.bytes += size
        return path

    def new_identity(self):
        self.next_identity += 1
        return self.next_identity

    def unique_size(self, low, high):
        while True:
            s = self.rng.randint(low, high)
            if s not in self.used_sizes:
                self.used_sizes.add(s)
                return s

    def file_name(self, hidden=False):
        while True:
            name = self.rng.choice(FILE_STEMS) + str(self.rng.randint(1, 99999)) + self.rng.choice(FILE_EXTS)
            if hidden:
                name = "." + name
            if name not in self.names:
                self.names.add(name)
                return name

    def pick_dir(self, allow_hidden=True):
        while True:
            d, hidden = self.rng.choice(self.dirs)
            if allow_hidden or not hidden:
                return d

    def place(self, allow_hidden=True):
        # About one file in fifty gets a hidden name of its own.
        return os.path.join(self.pick_dir(allow_hidden), self.file_name(self.rng.random() < 0.02))

    def make_dirs(self):
        self.dirs.append(("", False))
        os.makedirs(self.root, exist_ok=True)
        while len(self.dirs) < N_DIRS:
            parent, parent_hidden = self.rng.choice(self.dirs)
            if parent.count("/") >= 6:
                continue
            hidden = self.rng.random() < 0.03
            word = self.rng.choice(HIDDEN_DIR_WORDS if hidden else DIR_WORDS)
            name = "%s %d" % (word, self.rng.randint(1, 999)) if self.rng.random() < 0.5 else word
            rel = os.path.join(parent, name) if parent else name
            if any(rel == d for d, _ in self.dirs):
                continue
            os.makedirs(os.path.join(self.root, rel), exist_ok=True)
            self.dirs.append((rel, hidden or parent_hidden))
        os.makedirs(os.path.join(self.root, ".Trash"), exist_ok=True)
        self.dirs.append((".Trash", True))

    def generate(self):
        rng = self.rng
        self.make_dirs()
        # Many unique small files below the benchmark's minimum; a few small copies that no tool may report.
        small = []
        for _ in range(N_SMALL):
            if small and rng.random() < SMALL_COPY_SHARE:
                size, identity = rng.choice(small)
            else:
                size = int(round(2 ** rng.uniform(0, 17)))
                size = max(1, min(size, SMALL_MAX))
                identity = self.new_identity()
                small.append((size, identity))
            self.write(self.place(), size, identity)
        for _ in range(N_EMPTY):
            self.write(self.place(), 0, 0)
        # Large files of unique size: counted, never read.
        for _ in range(N_UNIQUE_LARGE):
            self.write(self.place(), self.unique_size(MIB + 1, 7 * MIB), self.new_identity())
        # Same size, different content: at the start, in the middle or in the last 16 bytes.
        for _ in range(N_SAME_SIZE_SETS):
            size = self.unique_size(MIB + 1, 8 * MIB)
            identity = self.new_identity()
            mode = rng.choice(["start", "middle", "end"])
            for k in range(rng.randint(2, 4)):
                if mode == "start":
                    self.write(self.place(), size, self.new_identity())
                else:
                    where = size // 2 if mode == "middle" else size - 16
                    self.write(self.place(), size, identity, variant=k + 1, where=where)
        # True duplicate groups; a few sizes shared by two groups of different content.
        groups = []
        shared_sizes = []
        for g in range(N_DUP_GROUPS):
            if shared_sizes and rng.random() < 0.1:
                size = shared_sizes.pop()
            else:
                size = self.unique_size(MIB + 1, int(2.5 * MIB))
                if rng.random() < 0.1:
                    shared_sizes.append(size)
            groups.append((size, self.new_identity(), rng.randint(2, 10)))
        for _ in range(N_BIG_DUP_GROUPS):
            groups.append((self.unique_size(16 * MIB, 32 * MIB), self.new_identity(), rng.randint(2, 4)))
        copies = []
        for size, identity, count in groups:
            same_dir = rng.random() < 0.2
            base = self.pick_dir()
            for c in range(count):
                if same_dir:
                    rel = os.path.join(base, self.file_name())
                else:
                    rel = self.place()
                copies.append(self.write(rel, size, identity))
        # Hard links: some copies get a second name (both leave the candidates), and some large files
        # exist only as two names of one inode.
        for path in rng.sample(copies, N_HARD_LINKED_COPIES):
            os.link(path, os.path.join(self.root, self.place()))
        for _ in range(N_HARD_LINK_ONLY):
            path = self.write(self.place(), self.unique_size(MIB + 1, 3 * MIB), self.new_identity())
            os.link(path, os.path.join(self.root, self.place()))
        # Symbolic links: to files and folders of the tree, out of the tree, and broken ones.
        for i in range(N_FILE_LINKS):
            target = rng.choice(copies)
            os.symlink(target, os.path.join(self.root, self.pick_dir(), "link %d to file" % i))
        for i in range(N_DIR_LINKS):
            target = os.path.join(self.root, self.pick_dir())
            os.symlink(target, os.path.join(self.root, self.pick_dir(), "link %d to folder" % i))
        for i, target in enumerate(["/usr/share", "/etc", "/var/lib"]):
            os.symlink(target, os.path.join(self.root, self.pick_dir(False), "outside %d" % i))
        for i in range(N_BROKEN_LINKS):
            os.symlink(os.path.join(self.root, "missing-%d" % i),
                       os.path.join(self.root, self.pick_dir(), "broken %d" % i))


HOME_VERSION = "tavio-home-2"
HOME_APPS = 320
HOME_ORPHANS = 120
LIBRARY_KINDS = ["Caches", "Application Support", "Containers", "WebKit", "HTTPStorages", "Logs"]
FILE_KINDS = ["Preferences", "Saved Application State", "Cookies", "LaunchAgents"]
RESOURCE_EXTS = [".png", ".nib", ".strings", ".car", ".dylib", ".json", ".js", ".qm", ".icns", ".pak"]


class Home:
    """Application bundles laid out as real ones are (frameworks with Versions/Current links, nested
    helper bundles, localisations, a few large binaries, many small resources), and Library folders with
    the data of the installed programs and of removed ones. Sizes follow a long tail, as on real disks."""

    def __init__(self, root):
        self.root = root
        self.rng = random.Random(SEED + 7)
        self.pool = random.Random(SEED + 8).randbytes(4 * MIB)
        self.files = 0
        self.bytes = 0

    def write(self, path, size):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            while size > 0:
                take = min(size, len(self.pool))
                f.write(self.pool[:take])
                size -= take
        self.files += 1

    def small(self):
        return int(2 ** self.rng.uniform(6, 16))

    def info_plist(self, path, identifier, name, executable):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n'
                    "<key>CFBundleIdentifier</key><string>%s</string>\n"
                    "<key>CFBundleName</key><string>%s</string>\n"
                    "<key>CFBundleShortVersionString</key><string>%d.%d</string>\n"
                    "<key>CFBundleExecutable</key><string>%s</string>\n</dict></plist>\n"
                    % (identifier, name, self.rng.randint(1, 20), self.rng.randint(0, 9), executable))
        self.files += 1

    def resources(self, folder, count):
        for i in range(count):
            sub = folder if i % 40 < 25 else os.path.join(folder, "%s.lproj" % self.rng.choice(["ru", "en", "de", "fr"]))
            self.write(os.path.join(sub, "res%d%s" % (i, self.rng.choice(RESOURCE_EXTS))), self.small())

    def bundle(self, path, identifier, name, files):
        contents = os.path.join(path, "Contents")
        self.info_plist(os.path.join(contents, "Info.plist"), identifier, name, name)
        self.write(os.path.join(contents, "MacOS", name), int(2 ** self.rng.uniform(17, 24)))
        self.resources(os.path.join(contents, "Resources"), files * 3 // 5)
        for k in range(self.rng.randint(0, 3)):
            framework = os.path.join(contents, "Frameworks", "Kit%d.framework" % k)
            version = os.path.join(framework, "Versions", "A")
            self.write(os.path.join(version, "Kit%d" % k), int(2 ** self.rng.uniform(15, 22)))
            self.resources(os.path.join(version, "Resources"), files // 10)
            os.symlink("A", os.path.join(framework, "Versions", "Current"))
            os.symlink("Versions/Current/Resources", os.path.join(framework, "Resources"))
        if self.rng.random() < 0.3:
            helper = os.path.join(contents, "Helpers", "%s Helper.app" % name)
            self.bundle_light(helper, identifier + ".helper", name + " Helper", files // 8)

    def bundle_light(self, path, identifier, name, files):
        contents = os.path.join(path, "Contents")
        self.info_plist(os.path.join(contents, "Info.plist"), identifier, name, name)
        self.write(os.path.join(contents, "MacOS", name), self.small())
        self.resources(os.path.join(contents, "Resources"), files)

    def data_tree(self, folder, count):
        depth_words = ["data", "db", "blobs", "index", "Cache_Data", "sessions", "IndexedDB", "v2"]
        for i in range(count):
            parts = [self.rng.choice(depth_words) for _ in range(self.rng.randint(0, 4))]
            self.write(os.path.join(folder, *parts, "f%05d" % i), self.small())

    def generate(self):
        rng = self.rng
        apps = os.path.join(self.root, "Applications")
        library = os.path.join(self.root, "Library")
        identifiers = []
        for a in range(HOME_APPS):
            name = "%s %d" % (rng.choice(["Editor", "Player", "Studio", "Редактор", "Viewer", "Sync", "Mail"]), a)
            identifier = "org.home.app%d" % a
            identifiers.append((identifier, name))
            folder = apps if a % 6 else os.path.join(apps, "Utilities")
            files = int(2 ** rng.uniform(3, 10.5))
            self.bundle(os.path.join(folder, name + ".app"), identifier, name, files)
        removed = [("net.removed.tool%d" % o, "Tool %d" % o) for o in range(HOME_ORPHANS)]
        for identifier, name in identifiers + removed:
            for kind in rng.sample(LIBRARY_KINDS, rng.randint(1, 4)):
                sub = name if kind in ("Application Support", "Logs") and rng.random() < 0.5 else identifier
                self.data_tree(os.path.join(library, kind, sub), int(2 ** rng.uniform(0, 9)))
            for kind in rng.sample(FILE_KINDS, rng.randint(1, 3)):
                suffix = {"Preferences": ".plist", "Saved Application State": ".savedState",
                          "Cookies": ".binarycookies", "LaunchAgents": ".plist"}[kind]
                target = os.path.join(library, kind, identifier + suffix)
                if suffix == ".savedState":
                    self.write(os.path.join(target, "windows.plist"), self.small())
                else:
                    self.write(target, self.small())
        return {"version": HOME_VERSION, "files": self.files}


def eligible_files(root, min_size):
    """Files every tool is asked to consider: regular, not hidden anywhere below the root, at least
    min_size bytes (and not empty), one link. Yields (path, size)."""
    root = os.path.realpath(root)
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".")]
        for name in filenames:
            if name.startswith("."):
                continue
            path = os.path.join(dirpath, name)
            st = os.lstat(path)
            if st.st_mode & 0o170000 == 0o100000 and st.st_size >= max(1, min_size) and st.st_nlink == 1:
                yield path, st.st_size


def facts(root, min_size):
    """The candidates: eligible files whose size occurs at least twice."""
    by_size = {}
    count = 0
    for _, size in eligible_files(root, min_size):
        count += 1
        by_size[size] = by_size.get(size, 0) + 1
    return {"eligible": count,
            "candidates": sum(n for n in by_size.values() if n >= 2),
            "candidateBytes": sum(n * s for s, n in by_size.items() if n >= 2)}


def candidates(root, min_size):
    """The candidates' paths, each followed by a NUL byte."""
    files = list(eligible_files(root, min_size))
    by_size = {}
    for _, size in files:
        by_size[size] = by_size.get(size, 0) + 1
    return b"".join(os.fsencode(path) + b"\0" for path, size in files if by_size[size] >= 2)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "generate":
        root = sys.argv[2]
        corpus = Corpus(root)
        corpus.generate()
        print(json.dumps({"version": VERSION, "files": corpus.files, "bytes": corpus.bytes}))
    elif len(sys.argv) >= 4 and sys.argv[1] == "facts":
        print(json.dumps(facts(sys.argv[2], int(sys.argv[3]))))
    elif len(sys.argv) >= 4 and sys.argv[1] == "candidates":
        sys.stdout.buffer.write(candidates(sys.argv[2], int(sys.argv[3])))
    elif len(sys.argv) >= 3 and sys.argv[1] == "home":
        print(json.dumps(Home(sys.argv[2]).generate()))
    elif len(sys.argv) >= 2 and sys.argv[1] == "version":
        print(VERSION)
    elif len(sys.argv) >= 2 and sys.argv[1] == "home-version":
        print(HOME_VERSION)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
