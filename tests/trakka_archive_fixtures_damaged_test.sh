#!/usr/bin/env bash
# Every committed archive fixture (made by the real archivers or the
# generators beside them) cut short at eight points, without its last 1 to
# 40 bytes, and with 1 to 12 bytes flipped (fixed seeds): trakka lists
# each copy, its members, the archives inside it and its FILE_ID.DIZ,
# without a crash and without a hang. The copies of one fixture stand
# side by side in one directory, so one run reads them all.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
FX=tests/fixtures/archives

if ! command -v python3 > /dev/null; then
  echo "FAIL python3 is missing: run scripts/install-deps.sh"
  exit 1
fi

# The copies of every fixture, each fixture's in a directory of its own.
python3 - "$FX" "$T/damaged" <<'PY'
import os, random, sys
root, out = sys.argv[1], sys.argv[2]
skip = (".sh", ".py", ".md", ".ION")
for folder in ("", "diz", "dizkinds"):
    for name in sorted(os.listdir(os.path.join(root, folder))):
        path = os.path.join(root, folder, name)
        if not os.path.isfile(path) or name.endswith(skip):
            continue
        data = open(path, "rb").read()
        rng = random.Random(name)
        variants = [data[:rng.randrange(0, len(data) + 1)] for _ in range(8)]
        variants.append(data[:max(0, len(data) - rng.randrange(1, 41))])
        for _ in range(8):
            b = bytearray(data)
            for _ in range(rng.randrange(1, 13)):
                if b:
                    b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
            variants.append(bytes(b))
        d = os.path.join(out, (folder + "-" if folder else "") + name)
        os.makedirs(d)
        for i, v in enumerate(variants):
            with open(os.path.join(d, "v%02d-%s" % (i, name)), "wb") as f:
                f.write(v)
PY
count=0
for dir in "$T"/damaged/*; do
  count=$((count + 1))
  timeout 60 "$TRAKKA" "$dir/*.*" > "$dir.out" 2>&1
  status=$?
  if [ "$status" -eq 124 ] || [ "$status" -ge 128 ]; then
    echo "FAIL damaged copies of $(basename "$dir"): status $status"
    FAILURES=$((FAILURES + 1))
  elif [ "${dir##*/}" != tiny.lzh ] && ! grep -qE '^\(|file error: ' "$dir.out"; then
    # Every fixture's copies show an archive line or a format message
    # (but an LZH file of fewer than 3 bytes, which is passed over).
    echo "FAIL damaged copies of $(basename "$dir"): neither members nor message"
    FAILURES=$((FAILURES + 1))
  fi
done
if [ "$count" -lt 100 ]; then
  echo "FAIL only $count fixtures found"
  FAILURES=$((FAILURES + 1))
else
  echo "ok   damaged copies of $count fixtures listed without a crash or hang"
fi

finish
