#!/usr/bin/env bash
# End-to-end: what the finder asks of the system for each file named like
# an archive, traced with strace. A file that its first read holds whole
# costs an open, that read and a close, nothing else (no status read of
# its own); an archive of stored members has its headers read, not its
# member data. Skipped when strace is missing or may not trace.
source "$(dirname "$0")/trakka_common.sh"
write_ini
W=$T/work
F=tests/fixtures/archives
D=$T/tree

if ! command -v strace >/dev/null; then
  echo "skip: strace is missing"
  finish
fi
if ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "skip: strace may not trace here"
  finish
fi

mkdir -p "$D/sub"
printf 'not an archive' > "$D/plain.zip"
head -c 300 /dev/urandom > "$D/noise.ARJ"
: > "$D/empty.lzh"
cp "$F/members.zip" "$D/members.zip"
cp "$F/members.lzh" "$D/sub/members.lzh"
printf 'x' > "$D/notes.txt"
# Three stored members of 40,000 bytes each: more than one block.
python3 - "$D/big.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for m in range(3):
        z.writestr(f"m{m}.dat", bytes([65 + m]) * 40000)
PY
big_size=$(stat -c %s "$D/big.zip")

# Gives, for each file named like an archive, the calls made on it by name
# or on the descriptor its opening gave, until that was closed: one line
# per file, "NAME call call ...", and the bytes its reads asked for.
calls() {
  python3 - "$1" <<'PY'
import re, sys
archive = re.compile(r'"([^"/]*\.(?:zip|lzh|arj))"', re.I)
call = re.compile(r'^(?:\[pid +\d+\] |\d+ +)?(\w+)\((.*)\) += (-?\d+)')
by_fd, seen, asked = {}, {}, {}
for line in open(sys.argv[1]):
    m = call.match(line)
    if not m:
        continue
    name, args, result = m.group(1), m.group(2), int(m.group(3))
    named = archive.search(args)
    first = args.split(',', 1)[0].strip()
    # Status reads by name and by descriptor, whichever call gives them.
    if name in ('newfstatat', 'fstatat64', 'statx', 'stat', 'lstat', 'fstat'):
        name = 'fstat' if (name == 'fstat' or 'AT_EMPTY_PATH' in args) else 'stat'
    if named:
        f = named.group(1)
        seen.setdefault(f, []).append(name)
        if name in ('openat', 'open') and result >= 0:
            by_fd[str(result)] = f
        continue
    if first in by_fd:
        f = by_fd[first]
        seen[f].append(name)
        if name.startswith('pread'):
            asked[f] = asked.get(f, 0) + int(re.search(r', (\d+), (\d+)$', args).group(1))
        if name == 'close':
            del by_fd[first]
for f in sorted(seen):
    print(f, ' '.join(seen[f]), asked.get(f, 0))
PY
}

expect_calls() {  # what, file of calls, archive name, expected calls
  local what=$1 file=$2 name=$3 want=$4 got
  got=$(awk -v n="$name" '$1 == n { $1 = ""; NF--; sub(/^ /, ""); print }' "$file")
  if [ "$got" = "$want" ]; then
    echo "ok   $what: $name costs $want"
  else
    echo "FAIL $what: $name costs \"$got\", expected \"$want\""
    FAILURES=$((FAILURES + 1))
  fi
}

# The member listings are measured without the FILE_ID.DIZ reading (-n),
# which opens each archive without a description once more; that reading
# alone (-z-) is measured after them.
for mode in "bare|-s -b" "full|-s -n"; do
  label=${mode%%|*}
  read -r -a args <<< "${mode#*|}"
  # LeakSanitizer cannot run under a tracer, so a sanitizer build skips it.
  (cd "$D" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      TRAKKA_THREADS=1 strace -f -qq -s 0 -o "$W/$label.trace" \
      "$TRAKKA" "${args[@]}") > "$W/$label.out" 2> "$W/$label.err"
  check_status "$label listing under strace" 0 $?
  calls "$W/$label.trace" > "$W/$label.calls"
  # A full listing reads every entry's status as it lists the directory.
  listed=""
  [ "$label" = full ] && listed="stat "
  for name in plain.zip noise.ARJ empty.lzh members.zip members.lzh; do
    expect_calls "$label" "$W/$label.calls" "$name" "${listed}openat pread64 close"
  done
  # The big archive: a small first read, then a small read past each
  # member's data (one per header: three local ones and the central
  # directory's), never the data itself.
  read -r -a big <<< "$(awk '$1 == "big.zip"' "$W/$label.calls")"
  reads=0; others=()
  for c in "${big[@]:1:${#big[@]}-2}"; do
    case $c in pread64) reads=$((reads + 1)) ;; *) others+=("$c") ;; esac
  done
  bytes=${big[-1]}
  if [ "$reads" -le 4 ] && [ "$bytes" -le 8192 ]; then
    echo "ok   $label: big.zip read in $reads reads of $bytes bytes in all ($big_size in the file)"
  else
    echo "FAIL $label: big.zip read in $reads reads of $bytes bytes ($big_size in the file)"
    FAILURES=$((FAILURES + 1))
  fi
  # The full listing read its size already, a bare one did not: then its
  # status is read once, as its first read did not reach its end.
  if [ "$label" = full ]; then want="stat openat close"; else want="openat fstat close"; fi
  if [ "${others[*]}" = "$want" ]; then
    echo "ok   $label: big.zip costs $want besides its reads"
  else
    echo "FAIL $label: big.zip costs \"${others[*]}\" besides its reads, expected \"$want\""
    FAILURES=$((FAILURES + 1))
  fi
done

# The FILE_ID.DIZ reading alone: an open, one read, a close for each
# archive, as its listing costs; a file listed too small for any archive
# with a description (plain.zip, 14 bytes) is not opened.
(cd "$D" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    TRAKKA_THREADS=1 strace -f -qq -s 0 -o "$W/diz.trace" \
    "$TRAKKA" -s -z-) > "$W/diz.out" 2> "$W/diz.err"
check_status "FILE_ID.DIZ reading under strace" 0 $?
calls "$W/diz.trace" > "$W/diz.calls"
expect_calls "diz" "$W/diz.calls" plain.zip "stat"
for name in noise.ARJ empty.lzh members.zip members.lzh; do
  expect_calls "diz" "$W/diz.calls" "$name" "stat openat pread64 close"
done

# Listed and described at once: each archive is opened and read once, its
# listing taking the walk of its headers that its description made; none
# holds a FILE_ID.DIZ, so the lines are those of the listing with -n.
(cd "$D" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    TRAKKA_THREADS=1 strace -f -qq -s 0 -o "$W/both.trace" \
    "$TRAKKA" -s) > "$W/both.out" 2> "$W/both.err"
check_status "listing and FILE_ID.DIZ reading under strace" 0 $?
calls "$W/both.trace" > "$W/both.calls"
for name in plain.zip noise.ARJ empty.lzh members.zip members.lzh; do
  expect_calls "both" "$W/both.calls" "$name" "stat openat pread64 close"
done
if cmp -s "$W/both.out" "$W/full.out"; then
  echo "ok   both: the lines of the listing with -n"
else
  echo "FAIL both: the lines differ from the listing with -n"
  diff "$W/full.out" "$W/both.out" | head -20
  FAILURES=$((FAILURES + 1))
fi

# The listings found the members, so the counts above count real work.
if grep -q '^+ m2.dat' "$W/full.out" && grep -q '^+ readme.txt' "$W/full.out"; then
  echo "ok   members listed"
else
  echo "FAIL members not listed"
  FAILURES=$((FAILURES + 1))
fi

finish
