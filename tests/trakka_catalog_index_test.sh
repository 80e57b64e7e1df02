#!/usr/bin/env bash
# End-to-end: the catalog's narrowing index never loses a match. Over a
# generated tree (names in several cases, descriptions in CP437, CP866,
# UTF-8 and UTF-16, archives with members and FILE_ID.DIZ texts, hidden
# entries, damaged archives, an unreadable directory), "trakka -k" gives
# the walk's output for a table of patterns and description texts, short
# ones and non-ASCII ones included, in two locales and two code pages.
# Then: a narrowed search does not read the directories it has no use
# for; a damaged index is reported; "-k -x" searches only the trees of
# fixed drives; a catalog of the layout before the index is searched
# whole and gets its index from the next writing into it.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
set -f
W=$T/work
export XDG_DATA_HOME=$T/data
CAT=$XDG_DATA_HOME/kestra/catalog.db
command -v python3 > /dev/null || { echo "ok   skipped: no python3"; finish; exit 0; }
command -v zip > /dev/null || { echo "ok   skipped: no zip"; finish; exit 0; }

AS=()
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
  AS=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
run() { "${AS[@]}" "$TRAKKA" "$@"; }

# The tree's parent holds nothing else, so that its time, which listings
# show on the ".." line, stays what was recorded while the test writes
# beside it.
D=$T/top/tree
python3 - "$D" <<'PY'
import os, sys, random, subprocess
root = sys.argv[1]
rnd = random.Random(24)
def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
words = [b'tetris', b'Doom', b'QUAKE', b'number', b'caf\x82', b'start', b'game', b'disk',
         b'utility', b'ab', b'xyz', b'Tet']
dirs = []
for i in range(40):
    d = os.path.join(root, *[f'd{(i * 7 + k) % 13:02d}' for k in range(1 + i % 3)])
    if d not in dirs:
        dirs.append(d)
for n, d in enumerate(dirs):
    lines = []
    for j in range(6):
        base = rnd.choice(['readme', 'ReadMe', 'f%05d' % (n * 10 + j), 'tetris%d' % j,
                           'doc%d' % j, 'a', 'ab', 'caf\x82'])
        ext = rnd.choice(['.txt', '.TXT', '.c', '', '.doc', '.dat'])
        name = (base + ext).encode('latin-1')
        put(os.path.join(d, name.decode('latin-1')), b'x' * (n + j))
        text = b' '.join(rnd.choice(words) for _ in range(3)) + b' number %d' % (n * 10 + j)
        lines.append(name + b' ' + text)
        if j == 3:
            lines.append(b' continued ' + rnd.choice(words))
    form = n % 5
    if form == 0:      # CP437
        body = b'\r\n'.join(lines) + b'\r\n'
    elif form == 1:    # CP866 Cyrillic
        body = b'\r\n'.join(l + b' \x8f\xe0\xa8\xa2\xa5\xe2' for l in lines) + b'\r\n'
    elif form == 2:    # UTF-8 with its mark
        body = b'\xef\xbb\xbf' + b'\r\n'.join(l.replace(b'\x82', b'\xc3\xa9') + ' Привет'.encode() for l in lines) + b'\r\n'
    elif form == 3:    # UTF-16
        body = b'\xff\xfe' + (b'\r\n'.join(lines).decode('latin-1') + '\r\n').encode('utf-16-le')
    else:
        body = b'\n'.join(lines) + b'\n'
    put(os.path.join(d, 'DESCRIPT.ION'), body)
    put(os.path.join(d, '.hidden%d.txt' % n), b'h')
# Archives: members with long and short names, a FILE_ID.DIZ with colour
# codes and line ends, a damaged one.
z = os.path.join(root, 'd01')
os.makedirs(os.path.join(root, 'stage'), exist_ok=True)
stage = os.path.join(root, 'stage')
put(os.path.join(stage, 'inside_member.txt'), b'm')
put(os.path.join(stage, 'longfilename.text'), b'm')
put(os.path.join(stage, 'FILE_ID.DIZ'), b'\x1b[1;33mBlue\x1b[0m text\r\nend\r\nstart of \x01cline @X1Fthree\r\n')
subprocess.run(['zip', '-q', '-j', os.path.join(z, 'diztool.zip'),
                os.path.join(stage, 'inside_member.txt'), os.path.join(stage, 'longfilename.text'),
                os.path.join(stage, 'FILE_ID.DIZ')], check=True)
put(os.path.join(stage, 'FILE_ID.DIZ'), 'Игра тетрис – classic game'.encode())
subprocess.run(['zip', '-q', '-j', os.path.join(root, 'd05', 'russian.zip'),
                os.path.join(stage, 'FILE_ID.DIZ'), os.path.join(stage, 'inside_member.txt')], check=True)
put(os.path.join(root, 'd07', 'broken.zip'), b'PK\x03\x04 not really a zip')
for f in os.listdir(stage):
    os.remove(os.path.join(stage, f))
os.rmdir(stage)
put(os.path.join(root, 'locked', 'secret.txt'), b's')
for k in range(3):
    put(os.path.join(root, 'plain', 'zzz%d.dat' % k), b'p')
PY
chmod 000 "$D/locked"
chmod 755 "$T" "$T/bin" "$T/ini"
mkdir -p "$XDG_DATA_HOME"
[ ${#AS[@]} -gt 0 ] && chown 65534 "$XDG_DATA_HOME"

write_ini
run -u "$D" > "$W/record.out" 2>&1
check_status "recording the tree" 0 $?

# Each search: its arguments, split at "|"; those that begin with "-" are
# options, the others patterns, the first of which takes the start
# directory.
SEARCHES=(
  "-s|*.*" "-s|readme.*" "-s|README.TXT" "-s|ReadMe.*" "-s|f0001*" "-s|*.c" "-s|a*" "-s|ab"
  "-s|tetris?.*" "-s|????????.zip" "-s|-z-|doc1.txt" "-s|inside*.*" "-s|longfile.tex"
  "-s|longfileXYZ.text" "-s|-b|f00*.dat|*.doc" "-s|caf?.*" "-s|-za|*.zip"
  "-s|-dab" "-s|-dTet" "-s|-dtetris" "-s|-dTETRIS" "-s|-dnumber 1" "-s|-dnumber 12"
  "-s|-b|-dQUAKE" "-s|-dcontinued" "-s|-dBlue text" "-s|-dend start" "-s|-dof line"
  "-s|-dthree" "-s|-dclassic" "-s|-dclassic|-z" "-s|-dcaf$(printf '\x82')"
  "-s|-dcafé" "-s|-dПривет" "-s|-d$(printf '\x8f\xe0\xa8')" "-s|-dтетрис – c" "-s|-a:h|*.txt"
)
# search_args SEARCH: the arguments of one search over $D, one a line.
search_args() {
  local item opts=() pats=()
  IFS='|' read -ra items <<< "$1"
  for item in "${items[@]}"; do
    if [[ $item == -* ]]; then opts+=("$item"); else pats+=("$item"); fi
  done
  if [ ${#pats[@]} = 0 ]; then pats=("")
  fi
  printf '%s\n' "${opts[@]}" "$D/${pats[0]}" "${pats[@]:1}"
}
compare_all() {
  local what=$1 n=0 locale search args ini bad=0
  for ini in 437 866; do
    write_ini "sortcriteria=name" "codepage=$ini"
    for search in "${SEARCHES[@]}"; do
      mapfile -t args < <(search_args "$search")
      for locale in C C.UTF-8; do
        n=$((n + 1))
        LC_ALL=$locale run "${args[@]}" > "$W/$n.walk" 2>&1
        LC_ALL=$locale run -k "${args[@]}" > "$W/$n.cat" 2>&1
        if ! cmp -s "$W/$n.walk" "$W/$n.cat"; then
          echo "FAIL $what: trakka -k ${args[*]} ($locale, $ini) differs from the walk"
          diff "$W/$n.walk" "$W/$n.cat" | head -10
          bad=1
        fi
      done
    done
  done
  write_ini
  if [ $bad = 0 ]; then echo "ok   $what ($n searches)"; else FAILURES=$((FAILURES + 1)); fi
}
compare_all "the narrowed catalog answers as the walk"

# The searches find things: the comparisons are not of empty answers.
hits() {
  local args
  mapfile -t args < <(search_args "$2")
  LC_ALL=$1 run -k "${args[@]}" 2> /dev/null | grep -c "^/"
}
for s in "C|-s|-b|-dtetris" "C|-s|-dclassic|-z" "C|-s|-dBlue text" "C|-s|-dend start" \
         "C|-s|-b|readme.*" "C|-s|inside*.*" "C.UTF-8|-s|-dПривет" "C.UTF-8|-s|-b|-dcafé" \
         "C|-s|-b|-dcaf$(printf '\x82')"; do
  if [ "$(hits "${s%%|*}" "${s#*|}")" -gt 0 ]; then echo "ok   $s finds something"
  else echo "FAIL $s finds nothing"; FAILURES=$((FAILURES + 1)); fi
done

# The catalog is written by python below as by another program: given
# back to the user the searches run as.
owned() { [ ${#AS[@]} -gt 0 ] && chown -R 65534 "$XDG_DATA_HOME"; rm -f "$CAT-wal" "$CAT-shm"; true; }
restore() { rm -f "$CAT-wal" "$CAT-shm"; cp "$W/saved.db" "$CAT"; owned; }

# A narrowed search reads only what can add a line: with the entries of a
# directory that holds no "QUAKE" made unreadable in the catalog, a
# search for QUAKE still answers as the walk; one of every name reads it
# and reports the damage.
cp "$CAT" "$W/saved.db"
python3 - "$CAT" "$D/plain" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
name = sys.argv[2].rsplit('/', 1)[1].encode()
ids = [r[0] for r in c.execute('select id from dirs where name = ?', (name,))]
assert ids, 'no directory to spoil'
c.executemany("update dirs set entries = x'ffffffff' where id = ?", [(i,) for i in ids])
c.commit()
PY
owned
LC_ALL=C run -s -b -dQUAKE "$D/" > "$W/quake.walk" 2>&1
grep -q "/plain/" "$W/quake.walk" && { echo "FAIL the spoilt directory holds QUAKE"; FAILURES=$((FAILURES + 1)); }
LC_ALL=C run -k -s -b -dQUAKE "$D/" > "$W/quake.cat" 2>&1
check "a narrowed search passes over a directory it has no use for" "$W/quake.walk" "$W/quake.cat"
LC_ALL=C run -k -s -b "$D/" > /dev/null 2> "$W/spoilt.err"
check_status "a search of every name reads it" 1 $?
echo "Catalog $CAT is damaged or not a catalog." > "$W/spoilt.exp"
tail -n 1 "$W/spoilt.err" > "$W/spoilt.last"
check "and reports the damage" "$W/spoilt.exp" "$W/spoilt.last"

# A damaged index: reported, never a crash.
for blob in "x'00'" "x'85'" "x'0500'" "x'ffffffffffffffffff01'"; do
  restore
  python3 - "$CAT" "$blob" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('update grams set dirs = %s' % sys.argv[2])
c.commit()
PY
  owned
  LC_ALL=C run -k -s -b "$D/readme.*" > /dev/null 2> "$W/index.err"
  check_status "a damaged index ($blob)" 1 $?
  check "its message ($blob)" "$W/spoilt.exp" "$W/index.err"
done
restore

# -k -x: the trees recorded from fixed drives; -k -f: every tree.
mkdir -p "$T/removable/disk"
chmod 755 "$T/removable" "$T/removable/disk"
echo x > "$T/removable/disk/tetris.txt"
run -u "$T/removable/disk" > /dev/null 2>&1
python3 - "$CAT" "$T/removable/disk" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
# As a recording from a removable disk marks its tree.
assert c.execute('update trees set fixed = 0 where root = ?', (sys.argv[2].encode(),)).rowcount == 1
c.commit()
PY
owned
LC_ALL=C run -k -f -b 'tetris.txt' > "$W/all.out" 2>&1
LC_ALL=C run -k -x -b 'tetris.txt' > "$W/fixed.out" 2>&1
printf '%s\n' "Unable to read directory $D/locked" "$T/removable/disk/tetris.txt" > "$W/all.exp"
check "-k -f searches every tree" "$W/all.exp" "$W/all.out"
echo "Unable to read directory $D/locked" > "$W/fixed.exp"
check "-k -x passes over a tree of a removable disk" "$W/fixed.exp" "$W/fixed.out"
LC_ALL=C run -k -x -b 'readme.*' > "$W/fixed2.out" 2>&1
LC_ALL=C run -s -b "$D/readme.*" > "$W/fixed2.exp" 2>&1
check "-k -x searches a tree of a fixed drive" "$W/fixed2.exp" "$W/fixed2.out"
run -u- "$T/removable/disk" > /dev/null

# A catalog of the layout before the index: searched whole as it is, and
# given its index by the next writing into it.
python3 - "$CAT" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executescript('drop table grams; drop table segments; drop index dirs_noisy; '
                'update dirs set seg = null, noisy = 0; pragma user_version = 2;')
c.commit()
PY
owned
compare_all "a catalog of the older layout answers as the walk"
run -u- "$T/nowhere" > /dev/null
version=$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("pragma user_version").fetchone()[0])' "$CAT")
check_status "the older catalog brought to the current layout" 3 "$version"
compare_all "the older catalog, indexed, answers as the walk"
LC_ALL=C run -k -s -b -dtetris "$D/" > "$W/narrow.out" 2>&1
[ -s "$W/narrow.out" ] && echo "ok   its index finds what is there" \
  || { echo "FAIL its index finds nothing"; FAILURES=$((FAILURES + 1)); }

# Recorded again, unchanged directories keep their rows and the changed
# ones are written over in place: changes that leave a directory's own
# status as it was (a file rewritten, a description file rewritten),
# a file renamed, a directory moved elsewhere in the tree and one
# replaced by a file all show, and what they replaced is found no more,
# by the narrowed searches either.
old7=$(cd "$D/d07/d08" && ls | grep -v DESCRIPT | head -1)
printf 'grown to another size' > "$D/d07/d08/$old7"
old0=$(cd "$D/d00" && ls | grep -v DESCRIPT | grep -v '^d[0-9]' | head -1)
mv "$D/d00/$old0" "$D/d00/zebrafil.txt"
mv "$D/d09/d10" "$D/d01/d10moved"
rm -rf "$D/d08/d09"
printf 'plain file' > "$D/d08/d09"
printf 'zebrafil.txt platypus burrow\r\n' > "$D/d00/DESCRIPT.ION"
run -u "$D" > /dev/null 2>&1
check_status "recording the changed tree" 0 $?
SEARCHES+=("-s|zebrafil.*" "-s|$old0" "-s|-dplatypus" "-s|d10*" "-s|d09*.*")
compare_all "recorded again after changes, the catalog answers as the walk"
for s in "C|-s|-b|zebrafil.*" "C|-s|-b|-dplatypus" "C|-s|-b|d10moved" "C|-s|-b|d09"; do
  if [ "$(hits "${s%%|*}" "${s#*|}")" -gt 0 ]; then echo "ok   $s finds something"
  else echo "FAIL $s finds nothing"; FAILURES=$((FAILURES + 1)); fi
done
# Recorded again unchanged, it writes nothing but the tree's place in
# the recording order: every row of the directories, archives, DIZ
# texts and index stays as it was.
rows() {
  python3 - "$CAT" <<'PY'
import hashlib, sqlite3, sys
c = sqlite3.connect(sys.argv[1])
h = hashlib.sha256()
for table in ('dirs', 'archives', 'dizzes', 'grams', 'segments'):
    for row in c.execute(f'select * from {table} order by 1, 2'):
        h.update(repr(row).encode())
print(h.hexdigest())
PY
  owned
}
before=$(rows)
run -u "$D" > /dev/null 2>&1
check_status "recording the unchanged tree" 0 $?
after=$(rows)
if [ -n "$before" ] && [ "$before" = "$after" ]; then
  echo "ok   recording an unchanged tree again leaves its rows as they were"
else
  echo "FAIL recording an unchanged tree again rewrote its rows"; FAILURES=$((FAILURES + 1))
fi

chmod -R u+rwx "$D"
finish
