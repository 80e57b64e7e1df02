#!/usr/bin/env bash
# End-to-end: sizes and totals too large for their fields move to K, M, G;
# counts too large for theirs widen the line. Whole outputs compared.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
L=$T/large

# $T/large/              1.03.24  9:15
#   a150.bin   150,000,000 sparse    5.03.24 14:07
#   b10g.bin   10 GiB sparse         1.06.22  0:00
#   c.zip      2,000,000, in K on its archive line (one stored member of 1,500,000 zeros, then
#              zeros up to the size)  2.01.24  3:04
#   many/      1,000 files of one byte, f0001.txt to f1000.txt, 4.03.24 4:04
mkdir -p "$L/many" "$T/zipsrc"
truncate -s 150000000 "$L/a150.bin"
truncate -s 10G "$L/b10g.bin"
head -c 1500000 /dev/zero > "$T/zipsrc/zeros.bin"
touch -d '2021-04-03 05:06:00' "$T/zipsrc/zeros.bin"
(cd "$T/zipsrc" && zip -q -0 -X "$L/c.zip" zeros.bin) || exit 1
truncate -s 2000000 "$L/c.zip"
for i in $(seq -f '%04g' 1 1000); do printf 'x' > "$L/many/f$i.txt"; done
touch -d '2024-03-04 04:04:00' "$L"/many/f*.txt
touch -d '2024-03-05 14:07:00' "$L/a150.bin"
touch -d '2022-06-01 00:00:00' "$L/b10g.bin"
touch -d '2024-01-02 03:04:00' "$L/c.zip"
touch -d '2024-03-01 09:15:00' "$L/many" "$L" "$T"
cd "$W" || exit 1

header "Filename  = *.*." "Path     = @/large/" > "$W/large.exp"
cat >> "$W/large.exp" <<'EOF'

@/large/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
many               <DIR>  1.03.24  9:15 .... 
a150    .bin    146'484K  5.03.24 14:07 .... 
b10g    .bin     10'240M  1.06.22  0:00 .... 
c       .zip   2'000'000  2.01.24  3:04 .... 
(c.zip            1'953K  2.01.24  3:04 ....)
+ zeros.bin       1'464K  3.04.21  5:06
   7 entries,    10'386M Bytes

@/large/many/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
EOF
for i in $(seq -f '%04g' 1 1000); do
  printf 'f%s   .txt           1  4.03.24  4:04 .... \n' "$i"
done >> "$W/large.exp"
cat >> "$W/large.exp" <<'EOF'
1'002 entries,      1'000 Bytes
------------------------------------------------
 1'009 files,10'635'663K Bytes
EOF
"$TRAKKA" -s "$L/" > "$W/large.out" 2> "$W/large.err"
check_status "large numbers" 0 "$?"
check "large numbers" "$W/large.exp" "$W/large.out"

finish
