#!/usr/bin/env bash
# Times korimba-cli against GNU find, bfs and fd on synthetic libraries of
# 50,000 to 400,000 files, checks that all four select the same files, and runs
# the core's micro-benchmarks. See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [OPTION]... [WORKDIR]
Builds korimba-cli in Release, makes (or reuses) synthetic libraries under
WORKDIR (default: $TMPDIR/korimba-bench, or /tmp/korimba-bench), and times
korimba-cli, find, bfs and fd selecting the media files written within 1000
days on each, side by side on the same warm tree.

  --sizes "N..."  library sizes (default: "50000 100000 200000 400000")
  --seed S        library seed (default: 1)
  --runs N        timed runs per command (default: 10)
  --warmup N      untimed runs before them (default: 3)
  --no-micro      leave out the micro-benchmarks of the core
  -h, --help      this text
EOF
}

sizes="50000 100000 200000 400000"
seed=1
runs=10
warmup=3
micro=1
work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --warmup) warmup="$2"; shift 2 ;;
    --no-micro) micro=0; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "run.sh: unknown option '$1'. See 'bench/run.sh --help'." >&2; exit 2 ;;
    *) [ -z "$work" ] || { echo "run.sh: only one WORKDIR, please." >&2; exit 2; }; work="$1"; shift ;;
  esac
done
for n in $sizes $seed $runs $warmup; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "run.sh: '$n' is not a whole number." >&2; exit 2; }
done

repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${work:-${TMPDIR:-/tmp}/korimba-bench}")
case "$work/" in
  "$repo"/*) echo "run.sh: '$work' is inside the repository; give a WORKDIR outside it." >&2; exit 2 ;;
esac
mkdir -p "$work"

"$repo/scripts/setup.sh" bench

build="$repo/build-bench"
echo "== building korimba-cli, make_library and core_bench (Release) in build-bench/" >&2
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORIMBA_BUILD_APP=OFF -DKORIMBA_BUILD_BENCH=ON \
  -DKORIMBA_WERROR=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target korimba-cli make_library core_bench >/dev/null
cli="$build/cli/korimba-cli"
make_library="$build/bench/make_library"

fd_bin=$(command -v fdfind || command -v fd || true)
[ -n "$fd_bin" ] || { echo "run.sh: fd is not installed (Debian: fd-find)." >&2; exit 1; }

stamp=$(date +%Y%m%d-%H%M%S)
results="$work/results-$stamp"
mkdir -p "$results"
report="$results/report.txt"
say() { echo "$@" | tee -a "$report"; }

# The selection: the 33 media extensions in any case, files and links to
# files (links followed, judged by their target), written within 1000 days.
exts=(rm ra au aif avi ram rmp ogg ogm mpg asf m1v m2v mpa mp3 mp4 wav mid wmv aiff midi mpeg m4e mp1 mp2 mpe
      mpv rmi wma mov mp2v mpga mpv2)
find_expr=("(")
for e in "${exts[@]}"; do
  [ ${#find_expr[@]} -eq 1 ] || find_expr+=(-o)
  find_expr+=(-iname "*.$e")
done
find_expr+=(")" -type f -mtime -1000)
fd_args=(-u -L -t f --changed-within 1000d -i "\\.($(IFS='|'; echo "${exts[*]}"))\$")

q() { printf '%q' "$1"; }
qs() { local a out=""; for a in "$@"; do out+="${out:+ }$(q "$a")"; done; echo "$out"; }

# korimba-cli writes the playlist itself where it knows -o; before that it
# printed the list, which is then redirected into the same file.
# A settings record of the defaults (playlist, no designated place), so that
# no settings of the user's take part.
settings="$work/settings.ini"
printf '0,"%s",0,1,1\r\n' "$work/unused.m3u" >"$settings"
cli_mode=stdout
if "$cli" --help 2>/dev/null | grep -q -- '--output'; then cli_mode=file; fi
korimba_cmd() {  # LIB OUT
  if [ "$cli_mode" = file ]; then
    echo "$(q "$cli") -q --settings $(q "$settings") -o $(q "$2") $(q "$1") >/dev/null"
  else
    echo "$(q "$cli") $(q "$1") >$(q "$2")"
  fi
}
find_cmd() { echo "find -L $(q "$1") $(qs "${find_expr[@]}") | LC_ALL=C sort >$(q "$2")"; }
bfs_cmd() { echo "bfs -L $(q "$1") $(qs "${find_expr[@]}") | LC_ALL=C sort >$(q "$2")"; }
fd_cmd() { echo "$(q "$fd_bin") $(qs "${fd_args[@]}") $(q "$1") | LC_ALL=C sort >$(q "$2")"; }

# A playlist's lines without CR and without the closing empty line, sorted.
normalise() { tr -d '\r' <"$1" | sed '/^$/d' | LC_ALL=C sort; }

peak_kib() { sed -n 's/.*Maximum resident set size (kbytes): *//p' "$1"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
max_of() { printf '%s\n' "$@" | sort -n | tail -1; }

# Peak RSS of a command line, the largest of three runs; for a pipeline, of
# the walker and of sort, each on its own.
peak_korimba() {  # LIB OUT
  local best=0 k
  for _ in 1 2 3; do
    if [ "$cli_mode" = file ]; then
      /usr/bin/time -v -o "$results/rss" "$cli" -q --settings "$settings" -o "$2" "$1" >/dev/null
    else
      /usr/bin/time -v -o "$results/rss" "$cli" "$1" >"$2"
    fi
    k=$(peak_kib "$results/rss"); best=$(max_of "$best" "$k")
  done
  echo "$best"
}
peak_pipeline() {  # OUT WALKER...
  local out="$1"; shift
  local walker=0 sorter=0 k
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$results/rss" "$@" | /usr/bin/time -v -o "$results/rss-sort" env LC_ALL=C sort >"$out"
    k=$(peak_kib "$results/rss"); walker=$(max_of "$walker" "$k")
    k=$(peak_kib "$results/rss-sort"); sorter=$(max_of "$sorter" "$k")
  done
  echo "$walker $sorter"
}

median_of() { awk -F, -v name="$2" '$1 == name { print $4 }' "$1"; }
stddev_of() { awk -F, -v name="$2" '$1 == name { print $3 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.0f", s * 1000 }'; }

say "Korimba benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo '?')"
say "machine: $(nproc) cores ($(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)), $(. /etc/os-release && echo "$PRETTY_NAME")"
say "tools: $(find --version | head -1); $(bfs --version | head -1); $("$fd_bin" --version); $(hyperfine --version); $(sort --version | head -1)"
say "korimba-cli: $( [ "$cli_mode" = file ] && echo "writes the playlist (-o)" || echo "prints the list (stdout redirected to the playlist file)")"
say "runs: $warmup warm-up, $runs timed, per command; seed $seed"

failed=0
declare -A med sd peak peak_sort count
for n in $sizes; do
  lib="$work/library-$n-seed$seed"
  line=$("$make_library" "$lib" "$n" "$seed")
  say "library: ${line%% (*}"
  expected=$(echo "$line" | sed -n 's/.*; \([0-9]*\) media files written within 1000 days.*/\1/p')
  out="$results/$n"
  mkdir -p "$out"

  # One run of each, which also warms the tree, and the check that all four agree.
  if ! eval "$(korimba_cmd "$lib" "$out/korimba.m3u")" || [ ! -s "$out/korimba.m3u" ]; then
    if [ "$cli_mode" = file ]; then
      echo "run.sh: korimba-cli did not take -o; printing the list instead." >&2
      cli_mode=stdout
      eval "$(korimba_cmd "$lib" "$out/korimba.m3u")"
    else
      echo "run.sh: korimba-cli failed on '$lib'." >&2
      exit 1
    fi
  fi
  eval "$(find_cmd "$lib" "$out/find.txt")"
  eval "$(bfs_cmd "$lib" "$out/bfs.txt")"
  eval "$(fd_cmd "$lib" "$out/fd.txt")"
  normalise "$out/korimba.m3u" >"$out/korimba.txt"
  count[$n]=$(wc -l <"$out/korimba.txt")
  if [ "${count[$n]}" != "$expected" ]; then
    say "MISMATCH at $n files: korimba-cli selected ${count[$n]} files, the library holds $expected"
    failed=1
  fi
  for tool in find bfs fd; do
    if ! cmp -s "$out/korimba.txt" "$out/$tool.txt"; then
      failed=1
      say "MISMATCH at $n files: korimba-cli selected ${count[$n]} files, $tool $(wc -l <"$out/$tool.txt")"
      say "  only korimba-cli (first 5):"
      LC_ALL=C comm -23 "$out/korimba.txt" "$out/$tool.txt" | head -5 | sed 's/^/    /' | tee -a "$report"
      say "  only $tool (first 5):"
      LC_ALL=C comm -13 "$out/korimba.txt" "$out/$tool.txt" | head -5 | sed 's/^/    /' | tee -a "$report"
    fi
  done

  echo "== timing on $n files" >&2
  if ! hyperfine -S bash --style basic --warmup "$warmup" --runs "$runs" --export-csv "$out/times.csv" \
    -n korimba-cli "$(korimba_cmd "$lib" "$out/korimba.m3u")" \
    -n bfs "$(bfs_cmd "$lib" "$out/bfs.txt")" \
    -n find "$(find_cmd "$lib" "$out/find.txt")" \
    -n fd "$(fd_cmd "$lib" "$out/fd.txt")" >"$out/hyperfine.txt" 2>&1; then
    cat "$out/hyperfine.txt" >&2
    echo "run.sh: hyperfine failed on $n files." >&2
    exit 1
  fi
  for tool in korimba-cli bfs find fd; do
    med[$tool,$n]=$(median_of "$out/times.csv" "$tool")
    sd[$tool,$n]=$(stddev_of "$out/times.csv" "$tool")
  done

  peak[korimba-cli,$n]=$(peak_korimba "$lib" "$out/korimba.m3u")
  for tool in bfs find fd; do
    case $tool in
      fd) walker=("$fd_bin" "${fd_args[@]}" "$lib") ;;
      *) walker=("$tool" -L "$lib" "${find_expr[@]}") ;;
    esac
    read -r walker_kib sort_kib < <(peak_pipeline "$out/$tool.txt" "${walker[@]}")
    peak[$tool,$n]=$walker_kib
    peak_sort[$tool,$n]=$sort_kib
  done
done

say ""
say "Wall time, median of $runs runs (ms, ± standard deviation), and korimba-cli's time as a ratio of each tool's:"
say "$(printf '%8s  %14s %14s %14s %14s   %8s %8s %8s' files korimba-cli bfs find fd k/bfs k/find k/fd)"
for n in $sizes; do
  row=$(printf '%8s ' "$n")
  for tool in korimba-cli bfs find fd; do
    row+=$(printf ' %14s' "$(ms "${med[$tool,$n]}") ± $(ms "${sd[$tool,$n]}")")
  done
  row+="  "
  for tool in bfs find fd; do row+=$(printf ' %8s' "$(ratio "${med[korimba-cli,$n]}" "${med[$tool,$n]}")"); done
  say "$row"
done
say ""
say "Peak memory (MiB, largest of three runs; for the others, the walker and then sort in its pipeline):"
say "$(printf '%8s  %12s %12s %12s %12s   %8s' files korimba-cli bfs find fd selected)"
for n in $sizes; do
  row=$(printf '%8s  %12s' "$n" "$(mib "${peak[korimba-cli,$n]}")")
  for tool in bfs find fd; do row+=$(printf ' %12s' "$(mib "${peak[$tool,$n]}")+$(mib "${peak_sort[$tool,$n]}")"); done
  row+=$(printf '   %8s' "${count[$n]}")
  say "$row"
done
first=${sizes%% *}
last=${sizes##* }
if [ "$first" != "$last" ]; then
  say ""
  say "Growth from $first to $last files ($(ratio "$last" "$first") times the files): wall time"
  row=""
  for tool in korimba-cli bfs find fd; do row+="  $tool x$(ratio "${med[$tool,$last]}" "${med[$tool,$first]}")"; done
  say "$row"
fi

if [ "$micro" = 1 ]; then
  middle=""
  for n in $sizes; do [ "$n" = 200000 ] && middle="$work/library-$n-seed$seed"; done
  [ -n "$middle" ] || middle="$work/library-$last-seed$seed"
  say ""
  say "Micro-benchmarks of the core (the finder on $(basename "$middle")):"
  KORIMBA_BENCH_LIBRARY="$middle" "$build/bench/core_bench" --benchmark_min_time=0.5 2>/dev/null | tee -a "$report"
fi

say ""
say "Everything is in $results"
if [ "$failed" = 1 ]; then
  echo "run.sh: the tools did not all select the same files; see the MISMATCH lines above." >&2
  exit 1
fi
