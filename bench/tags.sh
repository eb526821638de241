#!/usr/bin/env bash
# Times korimba-cli --extended against a bare loop that opens each selected
# file with TagLib and reads the same fields (tag_loop), on one CPU and on
# all, on a library of real encoded files that ffmpeg makes; and korimba-cli
# without --extended, which opens no file, beside them. See bench/README.md.
# Usage: bench/tags.sh [--files N] [--runs N] [--cpus "SET..."] [WORKDIR]
set -euo pipefail

files=19200 runs=7 cpu_sets="1 all" work=
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cpus) cpu_sets=$2; shift 2 ;;
    -h | --help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "tags.sh: unknown option '$1'" >&2; exit 2 ;;
    *) work=$1; shift ;;
  esac
done
work=${work:-${TMPDIR:-/tmp}/korimba-tags-bench}
repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"

"$repo/scripts/setup.sh" bench build

build="$repo/build-bench"
echo "== building korimba-cli and tag_loop (Release) in build-bench/" >&2
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORIMBA_BUILD_APP=OFF -DKORIMBA_BUILD_BENCH=ON \
  -DKORIMBA_WERROR=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target korimba-cli tag_loop >/dev/null
cli="$build/cli/korimba-cli" loop="$build/bench/tag_loop"

# 24 real files: 10 s of mono tones encoded as MP3 (ID3v2), Ogg Vorbis, AAC in MP4,
# WMA and WAV, each given an artist and a title; then copies of them
# (real files, each with its own bytes on disk) in folders of 40.
library=$work/library-$files
if [ ! -f "$library/.complete" ]; then
  rm -rf "$library" "$work/sources"
  mkdir -p "$work/sources" "$library"
  echo "== encoding the sources with ffmpeg" >&2
  for i in $(seq 0 23); do
    case $((i % 5)) in
      0) ext=mp3 codec=(-c:a libmp3lame -b:a 32k -id3v2_version 3) ;;
      1) ext=ogg codec=(-c:a libvorbis -q:a 0) ;;
      2) ext=mp4 codec=(-c:a aac -b:a 32k) ;;
      3) ext=wma codec=(-c:a wmav2 -b:a 32k) ;;
      4) ext=wav codec=(-c:a pcm_u8 -ar 8000) ;;
    esac
    ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=$((220 + 20 * i)):duration=10:sample_rate=44100" \
      -ac 1 "${codec[@]}" -metadata artist="Artist $i" -metadata title="Title $i" "$work/sources/$i.$ext"
  done
  sources=("$work/sources"/*)
  for n in $(seq 0 $((files - 1))); do
    source=${sources[n % ${#sources[@]}]}
    folder=$library/album-$((n / 40))
    [ -d "$folder" ] || mkdir -p "$folder"
    cp "$source" "$folder/track-$n.${source##*.}"
  done
  touch "$library/.complete"
fi
"$cli" -q --days 100000 -o - "$library" | tr -d '\r' | sed '/^$/d' >"$work/selected.txt"
[ "$(wc -l <"$work/selected.txt")" -eq "$files" ] || { echo "tags.sh: korimba-cli selects $(wc -l <"$work/selected.txt") of $files files" >&2; exit 1; }
# The same files read: a line of #EXTINF per file, each with its length (the
# WAV files carry no tags that TagLib reads from ffmpeg, the others do).
[ "$("$cli" -q --extended --days 100000 -o - "$library" | grep -c '^#EXTINF:10,')" -eq "$files" ] ||
  { echo "tags.sh: korimba-cli --extended did not read every file's tags" >&2; exit 1; }

seconds() { local start end; start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N); echo "$(((end - start) / 1000))"; }
median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m / 1e6 }'; }

echo "files: $files (real encoded files, $(du -sh "$library" | cut -f1)), warm cache, $runs timed rounds after one untimed; $(nproc) CPUs"
printf '%-6s %14s %12s %10s %16s\n' CPUs "--extended s" "tag loop s" ratio "no --extended s"
for set in $cpu_sets; do
  if [ "$set" = all ]; then pin=() threads=$(nproc); else pin=(taskset -c "$(seq -s, 0 $((set - 1)))") threads=$set; fi
  ext_times=() loop_times=() plain_times=() ratios=()
  for round in $(seq 0 "$runs"); do
    e=$(seconds "${pin[@]}" "$cli" -q --extended --days 100000 -o "$work/out.m3u" "$library")
    l=$(seconds "${pin[@]}" "$loop" "$work/selected.txt" "$threads")
    p=$(seconds "${pin[@]}" "$cli" -q --days 100000 -o "$work/out.m3u" "$library")
    [ "$round" -eq 0 ] && continue  # the untimed round
    ext_times+=("$e") loop_times+=("$l") plain_times+=("$p")
    ratios+=("$(awk -v e="$e" -v l="$l" 'BEGIN { printf "%d", e / l * 1e6 }')")
  done
  printf '%-6s %14s %12s %10s %16s\n' "$set" "$(printf '%s\n' "${ext_times[@]}" | median)" \
    "$(printf '%s\n' "${loop_times[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(printf '%s\n' "${plain_times[@]}" | median)"
done
