#!/usr/bin/env bash
# End-to-end: archives inside archives, whole outputs compared. An ISO
# image holding ZIP, ARJ, LZH and tar files (read in place) and a ZIP that
# holds another; a ZIP holding a deflated ZIP (unpacked into memory); a
# chain four levels deep, whose fourth level is only a member; a ZIP
# packed inside ARJ (methods 1 and 4), LZH (-lh5-, -lh7-), ZIP (bzip2),
# 7-Zip, Cabinet, a compressed tar, and through two packed levels (an
# ARJ in an LZH); an image
# that holds itself; a member that claims 4 GiB; and the setting
# nestedlimit=0, which looks into none. The fixtures come from
# tests/fixtures/archives/make_nested_fixtures.sh.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
FX=tests/fixtures/archives
W=$T/work
A=$T/ar

put() {
  local dir=$A/$1 fixture=$2 name=${3:-$2}
  mkdir -p "$dir"
  cp "$FX/$fixture" "$dir/$name"
  touch -d '2024-03-05 14:07:00' "$dir/$name"
}
put n1 nest.iso CD1.ISO
put n2 chain.zip
put n3 self.iso
put n3 huge.tar
put n4 outer.zip
PACKED="inarj1.arj inarj4.arj inlh5.lzh inlh7.lzh inbzip2.zip in.7z in.cab in.tgz
  chain.lzh"
for f in $PACKED; do
  put "p-$f" "$f"
  touch -d '2024-03-01 09:15:00' "$A/p-$f"
done
for d in n1 n2 n3 n4; do touch -d '2024-03-01 09:15:00' "$A/$d"; done
touch -d '2024-03-01 09:15:00' "$A"
cd "$W" || exit 1

run() {
  local name=$1
  shift
  "$TRAKKA" "$@" > "$W/$name.out" 2> "$W/$name.err"
  check_status "$name" 0 "$?"
}

SEP=------------------------------------------------

# --- an image of archives: inner members after all the outer lines ---------
header "Filenames = *.txt, *.nfo, *.c." "Path      = @/ar/n1/" > "$W/iso.exp"
cat >> "$W/iso.exp" <<EOF

@/ar/n1
(cd1.iso/deep.zip/inner.zip        248  4.03.21  5:06 ....)
+ deeper.txt          12  4.03.21  5:06
+ readme.txt          22  4.03.21  5:06
(cd1.iso/games/doom19s.zip        249  4.03.21  5:06 ....)
+ readme.txt          22  4.03.21  5:06
+ doom.nfo            17  4.03.21  5:06
(cd1.iso/src/code.tar     10'240  4.03.21  5:06 ....)
+ main.c              25  4.03.21  5:06
(cd1.iso/util/old.lzh         54  4.03.21  5:06 ....)
+ old.txt             12  4.03.21  5:06
(cd1.iso/util/tools.arj        231  4.03.21  5:06 ....)
+ tools.txt          511  4.03.21  5:06
   7 entries,        215 Bytes
$SEP
     7 files,        215 Bytes
EOF
run iso "$A/n1/*.txt" "*.nfo" "*.c"
check "an image's inner archives, in member order, named by their paths" \
  "$W/iso.exp" "$W/iso.out"

# Every level's members count once, at their own level.
header "Filename  = *.*." "Path     = @/ar/n1/" > "$W/isoall.exp"
cat >> "$W/isoall.exp" <<EOF

@/ar/n1/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
CD1     .ISO      75'776  5.03.24 14:07 .... 
(cd1.iso          75'776  5.03.24 14:07 ....)
+ deep.zip           364  4.03.21  5:06
+ games/               0  4.03.21  5:06
+ games/doom19       249  4.03.21  5:06
+ src/                 0  4.03.21  5:06
+ src/code.tar    10'240  4.03.21  5:06
+ util/                0  4.03.21  5:06
+ util/old.lzh        54  4.03.21  5:06
+ util/tools.a       231  4.03.21  5:06
(cd1.iso/deep.zip        364  4.03.21  5:06 ....)
+ inner.zip          248  4.03.21  5:06
(cd1.iso/deep.zip/inner.zip        248  4.03.21  5:06 ....)
+ deeper.txt          12  4.03.21  5:06
+ readme.txt          22  4.03.21  5:06
(cd1.iso/games/doom19s.zip        249  4.03.21  5:06 ....)
+ readme.txt          22  4.03.21  5:06
+ doom.nfo            17  4.03.21  5:06
(cd1.iso/src/code.tar     10'240  4.03.21  5:06 ....)
+ main.c              25  4.03.21  5:06
(cd1.iso/util/old.lzh         54  4.03.21  5:06 ....)
+ old.txt             12  4.03.21  5:06
(cd1.iso/util/tools.arj        231  4.03.21  5:06 ....)
+ tools.txt          511  4.03.21  5:06
  19 entries,     87'377 Bytes
$SEP
    19 files,     87'377 Bytes
EOF
run isoall "$A/n1/*.*"
check "an image and every level below it, totals counted once per level" \
  "$W/isoall.exp" "$W/isoall.out"

# --- four levels: the fourth is only a member ---------------------------------
header "Filename  = *.*." "Path     = @/ar/n2/" > "$W/chain.exp"
cat >> "$W/chain.exp" <<EOF

@/ar/n2/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
chain   .zip         873  5.03.24 14:07 .... 
(chain.zip           873  5.03.24 14:07 ....)
+ l1.zip             763  4.03.21  5:06
(chain.zip/l1.zip        763  4.03.21  5:06 ....)
+ note1.txt            8  4.03.21  5:06
+ l2.zip             551  4.03.21  5:06
(chain.zip/l1.zip/l2.zip        551  4.03.21  5:06 ....)
+ note2.txt            8  4.03.21  5:06
+ l3.zip             339  4.03.21  5:06
(chain.zip/l1.zip/l2.zip/l3.zip        339  4.03.21  5:06 ....)
+ note3.txt            8  4.03.21  5:06
+ l4.zip             127  4.03.21  5:06
  10 entries,      2'677 Bytes
$SEP
    10 files,      2'677 Bytes
EOF
run chain "$A/n2/*.*"
check "levels 1 to 3 looked into, the fourth only a member" \
  "$W/chain.exp" "$W/chain.out"

# --- an image that holds itself; a member that claims 4 GiB ------------------
header "Filename  = *.*." "Path     = @/ar/n3/" > "$W/self.exp"
cat >> "$W/self.exp" <<EOF

@/ar/n3/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
huge    .tar       2'048  5.03.24 14:07 .... 
self    .iso      53'248  5.03.24 14:07 .... 
(huge.tar          2'048  5.03.24 14:07 ....)
+ note.txt             5  4.03.21  5:06
+ big.zip         4'096M  4.03.21  5:06
tar file error: damaged or unreadable archive!

(self.iso         53'248  5.03.24 14:07 ....)
+ beside.txt          17  4.03.21  5:06
+ self.iso        53'248  4.03.21  5:06
(self.iso/self.iso     53'248  4.03.21  5:06 ....)
+ beside.txt          17  4.03.21  5:06
+ self.iso        53'248  4.03.21  5:06
(self.iso/self.iso/self.iso     53'248  4.03.21  5:06 ....)
+ beside.txt          17  4.03.21  5:06
+ self.iso        53'248  4.03.21  5:06
(self.iso/self.iso/self.iso/self.iso     53'248  4.03.21  5:06 ....)
+ beside.txt          17  4.03.21  5:06
+ self.iso        53'248  4.03.21  5:06
  14 entries, 4'194'566K Bytes
$SEP
    14 files, 4'194'566K Bytes
EOF
run self "$A/n3/*.*"
check "an image that holds itself stops at the third level; 4 GiB not read" \
  "$W/self.exp" "$W/self.out"

# --- a deflated ZIP in a ZIP, and nestedlimit=0 --------------------------------
header "Filename  = *.txt." "Path     = @/ar/n4/" > "$W/deflated.exp"
cat >> "$W/deflated.exp" <<EOF

@/ar/n4
(outer.zip/inner.zip        248  4.03.21  5:06 ....)
+ deeper.txt          12  4.03.21  5:06
+ readme.txt          22  4.03.21  5:06
   2 entries,         34 Bytes
$SEP
     2 files,         34 Bytes
EOF
run deflated "$A/n4/*.txt"
check "a deflated ZIP inside a ZIP is unpacked into memory" \
  "$W/deflated.exp" "$W/deflated.out"

# --- packed inner archives, unpacked by each kind's method --------------------
for f in $PACKED; do
  header "Filename  = *.txt." "Path     = @/ar/p-$f/" > "$W/$f.exp"
  printf '\n@/ar/p-%s\n' "$f" >> "$W/$f.exp"
  attr=....
  inner=$f/inner.zip
  entries=2
  bytes="3'068"
  case $f in
    *.lzh) attr=...a ;;
  esac
  case $f in
    chain.lzh) inner=chain.lzh/tools.arj/inner.zip ;;
    *.arj)
      attr=...a
      entries=3
      bytes="3'085"
      printf '(%s          %s  5.03.24 14:07 ....)\n' "$f" \
        "$(stat -c %s "$A/p-$f/$f")" >> "$W/$f.exp"
      printf '+ note.txt            17  4.03.21  5:06\n' >> "$W/$f.exp"
      ;;
  esac
  cat >> "$W/$f.exp" <<EOF
($inner      3'276  4.03.21  5:06 $attr)
+ lines.txt        3'051  4.03.21  5:06
+ note.txt            17  4.03.21  5:06
   $entries entries,      $bytes Bytes
$SEP
     $entries files,      $bytes Bytes
EOF
  run "$f" "$A/p-$f/*.txt"
  check "a ZIP packed in $f is unpacked and looked into" "$W/$f.exp" "$W/$f.out"
done

write_ini "sortcriteria=name" "[Finder]" "nestedlimit=0"
header "Filename  = *.txt." "Path     = @/ar/n4/" > "$W/off.exp"
printf '%s\n%s\n' "$SEP" "no files found." >> "$W/off.exp"
run off "$A/n4/*.txt"
check "nestedlimit=0 looks into no archive inside an archive" \
  "$W/off.exp" "$W/off.out"

finish
