#!/usr/bin/env bash
# End-to-end: a directory left with DESCRIPT.OLD and no DESCRIPT.ION by a
# save cut short; trakka reads the backup in its place and counts it as
# the (hidden) description file. Whole outputs compared.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
R=$T/rs

# $T/rs/               1.03.24  9:15
#   notes.txt  3       5.03.24 14:07
#   DESCRIPT.OLD       1.03.24  9:15  "notes.txt Kept through the crash"
#   sub/               1.03.24  9:15
#     x.c      1       5.03.24 14:07
#     descript.ion     1.03.24  9:15  "x.c current"
#     descript.old     1.03.24  9:15  "x.c stale" (beside the file: unread)
mkdir -p "$R/sub"
printf 'abc' > "$R/notes.txt"
printf 'notes.txt Kept through the crash\r\n' > "$R/DESCRIPT.OLD"
printf 'x' > "$R/sub/x.c"
printf 'x.c current\r\n' > "$R/sub/descript.ion"
printf 'x.c stale\r\n' > "$R/sub/descript.old"
touch -d '2024-03-05 14:07:00' "$R/notes.txt" "$R/sub/x.c"
touch -d '2024-03-01 09:15:00' "$R/DESCRIPT.OLD" "$R/sub/descript.ion" \
  "$R/sub/descript.old" "$R/sub" "$R" "$T"
cd "$W" || exit 1

header "Filename  = *.*." "Path     = @/rs/" > "$W/listing.exp"
cat >> "$W/listing.exp" <<'EOF'

@/rs/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
sub                <DIR>  1.03.24  9:15 .... 
notes   .txt           3  5.03.24 14:07 .... Kept through the crash
   4 entries,          3 Bytes

@/rs/sub/
.                  <DIR>  1.03.24  9:15 .... 
..                 <DIR>  1.03.24  9:15 .... 
descript.old          11  1.03.24  9:15 .... 
x         .c           1  5.03.24 14:07 .... current
   4 entries,         12 Bytes
------------------------------------------------
     8 files,         15 Bytes
EOF
"$TRAKKA" -s "$R/" > "$W/listing.out" 2> "$W/listing.err"
check_status "listing" 0 "$?"
check "descriptions read from the backup" "$W/listing.exp" "$W/listing.out"

# The description search finds the backup's text.
printf '%s\n' "@/rs/notes.txt" > "$W/search.exp"
"$TRAKKA" -s -b -dcrash "$R/" > "$W/search.out" 2> "$W/search.err"
check_status "search" 0 "$?"
check "description search in the backup" "$W/search.exp" "$W/search.out"

# The backup standing in for the description file is hidden like it.
printf '%s\n' "@/rs/DESCRIPT.OLD" "@/rs/sub/descript.ion" > "$W/hidden.exp"
"$TRAKKA" -s -b -a:h "$R/" > "$W/hidden.out" 2> "$W/hidden.err"
check_status "hidden" 0 "$?"
check "the backup is hidden" "$W/hidden.exp" "$W/hidden.out"

finish
