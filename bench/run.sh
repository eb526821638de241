#!/usr/bin/env bash
# Times korimba-cli against fd (on its default threads and on one), bfs and
# GNU find on synthetic libraries of 50,000 to 1,000,000 files, with a warm or
# a cold cache, on all CPUs or on one or two, after checking that all five
# select the same files; or, on slow storage (a FUSE pass-through that waits
# in every request), against fd, fd -j16 and bfs; and runs the core's
# micro-benchmarks. See bench/README.md.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/run.sh [OPTION]... [WORKDIR]
Builds korimba-cli in Release, makes (or reuses) synthetic libraries under
WORKDIR (default: $TMPDIR/korimba-bench, or /tmp/korimba-bench), checks that
korimba-cli, fd, fd -j1, bfs and GNU find select the same files (the media
files written within 1000 days) and times them side by side on the same tree:
in rounds that run every command once, in an order that rotates from round to
round. It reports the medians of the times and of korimba-cli's time over each
other command's, round by round, and each command's peak memory.

  --sizes "N..."       library sizes (default: "50000 200000 400000 1000000")
  --cpus "SET..."      the CPUs every command runs on: "all", or a count K for
                       CPUs 0 to K-1 as 'taskset -c 0,...,K-1' gives them
                       (default: "all"; for instance "all 1 2")
  --cache "STATE..."   warm: the tree in memory, after warm-up rounds; cold:
                       the library on an ext4 image under WORKDIR that is
                       unmounted, put out of the page cache and mounted again
                       before every run; slow: the library through slowfs, a
                       FUSE pass-through that waits --latency in every request
                       and caches nothing, mounted afresh before every run,
                       timing korimba-cli, fd, fd -j16 and bfs; cold and slow
                       need root (default: "warm")
  --latency TIME       what every request waits on slow storage: a number and
                       "ms" or "us" (default: 1ms)
  --slow-storage TIME  the same as --cache slow --latency TIME, on 20,000
                       files unless --sizes is given
  --slow-sizes "N..."  the sizes that are also measured slow (default: all of
                       --sizes)
  --cold-sizes "N..."  the sizes that are also measured cold (default: all of
                       --sizes; a round on 1,000,000 files takes about two
                       minutes cold, one warm)
  --runs N             timed rounds (default: 10 warm, 5 cold, 3 slow)
  --cold-runs N        timed rounds with a cold cache (default: --runs if
                       given, else 5)
  --slow-runs N        timed rounds on slow storage (default: --runs if
                       given, else 3)
  --warmup N           untimed rounds before the timed ones with a warm cache
                       (default: 3; at least 1, as they also read each
                       command's peak memory); a cold cache and slow storage
                       get one
  --drop-caches        before every cold run also write 3 to
                       /proc/sys/vm/drop_caches (this puts the programs
                       themselves out of memory too)
  --tools "NAME..."    the other commands timed besides korimba-cli, of fd,
                       fd-j1, bfs and find (slow storage: fd, fd-j16, bfs);
                       default: all of them; the selection check runs them all
  --baseline PROGRAM   another korimba-cli (for instance a build of an earlier
                       commit), timed in the same rounds as "baseline"
  --seed S             library seed (default: 1)
  --no-micro           leave out the micro-benchmarks of the core
  --html               time korimba-cli's HTML list against its playlist
                       instead of the other tools: both in the same rounds,
                       the page's rows checked against the playlist's lines
  -h, --help           this text

Everything measured goes to WORKDIR/results-<time>/, the summary, Markdown
tables, to report.md there. The whole set takes some two and a half hours on
15 cores, 40 minutes of them for the million files cold:
  bench/run.sh --cpus "all 1 2" --cache "warm cold"
Slow storage, 1 ms a request, 20,000 files (about 40 minutes):
  bench/run.sh --slow-storage 1ms --cpus "1 2 4 all" --no-micro
EOF
}

# The words as one would type them, quoted where the shell needs it.
shown() {
  local a out=""
  for a in "$@"; do
    if [[ "$a" =~ ^[A-Za-z0-9_./:=,+@%-]+$ ]]; then out+="${out:+ }$a"; else out+="${out:+ }'${a//\'/\'\\\'\'}'"; fi
  done
  echo "$out"
}
invocation=$(shown "$0" "$@")
arguments=("$@")

sizes="50000 200000 400000 1000000"
cpu_sets="all"
caches="warm"
cold_sizes=""
seed=1
runs=""
cold_runs=""
slow_sizes=""
slow_runs=""
latency=1ms
slow_storage=0
timed_tools="fd fd-j1 fd-j16 bfs find"
baseline=""
sizes_given=0
caches_given=0
warmup=3
drop_caches=0
micro=1
html=0
work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes|--cpus|--cache|--cold-sizes|--runs|--cold-runs|--warmup|--seed|--latency|--slow-storage|--slow-sizes|--slow-runs|--tools|--baseline)
      [ $# -ge 2 ] || { echo "run.sh: '$1' needs a value. See 'bench/run.sh --help'." >&2; exit 2; } ;;&
    --sizes) sizes="$2"; sizes_given=1; shift 2 ;;
    --cpus) cpu_sets="$2"; shift 2 ;;
    --cache) caches="$2"; caches_given=1; shift 2 ;;
    --latency) latency="$2"; shift 2 ;;
    --slow-storage) latency="$2"; slow_storage=1; shift 2 ;;
    --slow-sizes) slow_sizes="$2"; shift 2 ;;
    --slow-runs) slow_runs="$2"; shift 2 ;;
    --tools) timed_tools="$2"; shift 2 ;;
    --baseline) baseline=$(realpath -e "$2") || { echo "run.sh: there is no program '$2'." >&2; exit 2; }; shift 2 ;;
    --cold-sizes) cold_sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --cold-runs) cold_runs="$2"; shift 2 ;;
    --warmup) warmup="$2"; shift 2 ;;
    --drop-caches) drop_caches=1; shift ;;
    --seed) seed="$2"; shift 2 ;;
    --no-micro) micro=0; shift ;;
    --html) html=1; shift ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "run.sh: unknown option '$1'. See 'bench/run.sh --help'." >&2; exit 2 ;;
    *) [ -z "$work" ] || { echo "run.sh: only one WORKDIR, please." >&2; exit 2; }; work="$1"; shift ;;
  esac
done
in_list() { [[ " $2 " == *" $1 "* ]]; }  # WORD LIST
if [ "$slow_storage" = 1 ]; then
  [ "$caches_given" = 1 ] || caches="slow"
  [ "$sizes_given" = 1 ] || sizes="20000"
  in_list slow "$caches" || caches+=" slow"
fi
cold_sizes=${cold_sizes:-$sizes}
slow_sizes=${slow_sizes:-$sizes}
warm_runs=${runs:-10}
cold_runs=${cold_runs:-${runs:-5}}
slow_runs=${slow_runs:-${runs:-3}}
# The latency in microseconds: "1ms", "0.5ms", "500us", "0".
if [[ "$latency" =~ ^([0-9]+(\.[0-9]+)?)(ms|us)$ ]] || [[ "$latency" =~ ^(0)()()$ ]]; then
  latency_us=$(awk -v x="${BASH_REMATCH[1]}" -v u="${BASH_REMATCH[3]}" 'BEGIN { printf "%d", u == "ms" ? x * 1000 + 0.5 : x + 0.5 }')
else
  echo "run.sh: the latency '$latency' is not a time such as 1ms or 500us." >&2; exit 2
fi
for n in $sizes $cold_sizes $slow_sizes $seed $warm_runs $cold_runs $slow_runs $warmup; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "run.sh: '$n' is not a whole number." >&2; exit 2; }
done
for n in $sizes; do
  [ "$n" -gt 0 ] || { echo "run.sh: a library needs at least one file, not '$n'." >&2; exit 2; }
done
if [ "$warm_runs" -eq 0 ] || [ "$cold_runs" -eq 0 ] || [ "$slow_runs" -eq 0 ]; then
  echo "run.sh: --runs, --cold-runs and --slow-runs must be at least 1." >&2; exit 2
fi
[ "$warmup" -gt 0 ] || warmup=1
if [ -z "$sizes" ] || [ -z "$cpu_sets" ] || [ -z "$caches" ]; then
  echo "run.sh: --sizes, --cpus and --cache need at least one value each." >&2; exit 2
fi
for c in $cpu_sets; do
  if [ "$c" != all ] && { ! [[ "$c" =~ ^[0-9]+$ ]] || [ "$c" -lt 1 ] || [ "$c" -gt "$(nproc)" ]; }; then
    echo "run.sh: the CPU set '$c' is neither 'all' nor a count from 1 to $(nproc)." >&2; exit 2
  fi
done
for t in $timed_tools; do
  case "$t" in fd|fd-j1|fd-j16|bfs|find) ;; *) echo "run.sh: '$t' is not one of the tools fd, fd-j1, fd-j16, bfs and find." >&2; exit 2 ;; esac
done
for c in $caches; do
  case "$c" in warm|cold|slow) ;; *) echo "run.sh: the cache state '$c' is not 'warm', 'cold' or 'slow'." >&2; exit 2 ;; esac
done
for n in $cold_sizes; do
  in_list "$n" "$sizes" || { echo "run.sh: the cold size '$n' is not one of --sizes \"$sizes\"." >&2; exit 2; }
done
for n in $slow_sizes; do
  in_list "$n" "$sizes" || { echo "run.sh: the slow size '$n' is not one of --sizes \"$sizes\"." >&2; exit 2; }
done
if in_list cold "$caches" && [ "$(id -u)" -ne 0 ]; then
  echo "run.sh: a cold cache needs root, to mount the library's image again before each run; run it as root or with --cache warm." >&2
  exit 2
fi
if in_list slow "$caches" && [ "$(id -u)" -ne 0 ]; then
  echo "run.sh: slow storage needs root, to mount the pass-through afresh before each run in a mount namespace of its own; run it as root or with --cache warm." >&2
  exit 2
fi
# The images are mounted in a mount namespace of the script's own. In the
# shared one, a namespace made meanwhile by anything else (a container, an
# unshare) would copy the mount and keep the file system, with its caches,
# alive after the script unmounted it, so the next run would not be cold (and
# the pass-through of slow storage would never end).
if { in_list cold "$caches" || in_list slow "$caches"; } && [ "${KORIMBA_BENCH_OWN_MOUNTS:-}" != 1 ]; then
  exec env KORIMBA_BENCH_OWN_MOUNTS=1 unshare --mount --propagation private -- "$BASH" "$0" "${arguments[@]}"
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${work:-${TMPDIR:-/tmp}/korimba-bench}")
case "$work/" in
  "$repo"/*) echo "run.sh: '$work' is inside the repository; give a WORKDIR outside it." >&2; exit 2 ;;
esac
mkdir -p "$work"
# One run at a time per WORKDIR: two would share the libraries, the images
# and their mount points, and time each other.
exec 9>"$work/.run.lock"
flock -n 9 || { echo "run.sh: another run.sh is using '$work'; wait for it to end, or give another WORKDIR." >&2; exit 1; }

"$repo/scripts/setup.sh" bench

build="$repo/build-bench"
slow=OFF targets=(korimba-cli make_library core_bench)
if in_list slow "$caches"; then slow=ON targets+=(slowfs); fi
echo "== building ${targets[*]} (Release) in build-bench/" >&2
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORIMBA_BUILD_APP=OFF -DKORIMBA_BUILD_BENCH=ON \
  -DKORIMBA_BUILD_SLOWFS="$slow" -DKORIMBA_WERROR=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
cli="$build/cli/korimba-cli"
make_library="$build/bench/make_library"
slowfs="$build/bench/slowfs"
# The CPUs the script may use, all of which the pass-through runs on whatever
# set the timed commands are pinned to: the storage is not the walker's machine.
own_cpus=$(sed -n 's/^Cpus_allowed_list:\s*//p' "/proc/$$/status")

fd_bin=$(command -v fdfind || command -v fd || true)
[ -n "$fd_bin" ] || [ "$html" = 1 ] || { echo "run.sh: fd is not installed (Debian: fd-find)." >&2; exit 1; }

stamp=$(date +%Y%m%d-%H%M%S)
results="$work/results-$stamp"
mkdir -p "$results"
report="$results/report.md"
say() { echo "$@" | tee -a "$report"; }

# The selection: the 33 media extensions in any case, files and links to
# files (links followed, judged by their target), written within 1000 days,
# neither in a trash folder nor a Mac's "._" companion. (fd's excludes also
# pass over a folder named "._x", which korimba-cli walks; the generated
# library has none.)
exts=(rm ra au aif avi ram rmp ogg ogm mpg asf m1v m2v mpa mp3 mp4 wav mid wmv aiff midi mpeg m4e mp1 mp2 mpe
      mpv rmi wma mov mp2v mpga mpv2)
trash=(.Trash '.Trash-[0-9]*' .Trashes '$RECYCLE.BIN' RECYCLER .AppleDouble)
find_expr=(-type d "(")
for t in "${trash[@]}"; do
  [ "${find_expr[-1]}" = "(" ] || find_expr+=(-o)
  find_expr+=(-iname "$t")
done
find_expr+=(")" -prune -o "(")
for e in "${exts[@]}"; do
  [ "${find_expr[-1]}" = "(" ] || find_expr+=(-o)
  find_expr+=(-iname "*.$e")
done
find_expr+=(")" -type f -mtime -1000 ! -name '._*' -print)
fd_args=(-u -L -t f --changed-within 1000d)
for t in "${trash[@]}" '._*'; do fd_args+=(-E "$t"); done
fd_args+=(-i "\\.($(IFS='|'; echo "${exts[*]}"))\$")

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

# The commands, in the order of the first round; each later round starts one
# further on, so that none always runs right after the same other one. On slow
# storage fd also runs on 16 threads, whatever the CPUs, and GNU find, which
# stats every entry by its whole path, is left out: it would take as long as
# all the others together. The HTML mode: korimba-cli's playlist and its HTML
# list, nothing else.
checked_of() {  # CACHE: every command, for the selection check
  if [ "$html" = 1 ]; then echo "korimba-cli korimba-html"
  elif [ "$1" = slow ]; then echo "korimba-cli${baseline:+ baseline} fd fd-j16 bfs"
  else echo "korimba-cli${baseline:+ baseline} fd fd-j1 bfs find"; fi
}
commands_of() {  # CACHE: the commands timed
  local name out=""
  for name in $(checked_of "$1"); do
    case "$name" in
      korimba-cli|korimba-html|baseline) out+=" $name" ;;
      *) ! in_list "$name" "$timed_tools" || out+=" $name" ;;
    esac
  done
  echo "${out# }"
}
all_commands=(korimba-cli korimba-html baseline fd fd-j1 fd-j16 bfs find)
label() { case "$1" in fd-j*) echo "fd -${1#fd-}" ;; korimba-html) echo "korimba-cli --html" ;; *) echo "$1" ;; esac; }
# The command line of NAME on LIB writing OUT (korimba-cli: the playlist, the
# others: their sorted list). With RSS, each program of it runs under GNU time,
# which writes its peak memory (KiB) to RSS.walker, and sort's to RSS.sort.
command_line() {  # NAME LIB OUT [RSS]
  local tw="" ts=""
  if [ -n "${4:-}" ]; then
    tw="/usr/bin/time -f %M -o $(q "$4.walker") "
    ts="/usr/bin/time -f %M -o $(q "$4.sort") "
  fi
  case "$1" in
    korimba-cli)
      if [ "$cli_mode" = file ]; then
        echo "$tw$(q "$cli") -q --settings $(q "$settings") -o $(q "$3") $(q "$2") >/dev/null"
      else
        echo "$tw$(q "$cli") $(q "$2") >$(q "$3")"
      fi ;;
    baseline) echo "$tw$(q "$baseline") -q --settings $(q "$settings") -o $(q "$3") $(q "$2") >/dev/null" ;;
    korimba-html) echo "$tw$(q "$cli") -q --settings $(q "$settings") --html -o $(q "$3") $(q "$2") >/dev/null" ;;
    fd) echo "$tw$(q "$fd_bin") $(qs "${fd_args[@]}") $(q "$2") | LC_ALL=C ${ts}sort >$(q "$3")" ;;
    fd-j*) echo "$tw$(q "$fd_bin") -${1#fd-} $(qs "${fd_args[@]}") $(q "$2") | LC_ALL=C ${ts}sort >$(q "$3")" ;;
    bfs|find) echo "$tw$1 -L $(q "$2") $(qs "${find_expr[@]}") | LC_ALL=C ${ts}sort >$(q "$3")" ;;
  esac
}
output_of() {  # DIR NAME
  case "$2" in
    korimba-cli) echo "$1/korimba.m3u" ;; korimba-html) echo "$1/korimba.htm" ;; baseline) echo "$1/baseline.m3u" ;;
    *) echo "$1/$2.txt" ;;
  esac
}

# A playlist's lines without CR and without the closing empty line, sorted.
normalise() { tr -d '\r' <"$1" | sed '/^$/d' | LC_ALL=C sort; }

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }  # KIB
fixed() { awk -v x="$1" -v d="$2" 'BEGIN { printf "%." d "f", x }'; }  # NUMBER DECIMALS
max_of() { printf '%s\n' "$@" | sort -n | tail -1; }
grouped() { echo "$1" | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta'; }  # 1000000 -> 1,000,000
duration() { awk -v s="$1" 'BEGIN { if (s < 60) printf "%.0f s", s; else printf "%d min %02d s", s / 60, s % 60 }'; }
cpu_list() { if [ "$1" = all ]; then echo all; else seq -s, 0 $(($1 - 1)); fi; }  # SET
cpu_title() {  # SET
  case "$1" in
    all) echo "all CPUs ($(nproc))" ;;
    1) echo "1 CPU (taskset -c 0)" ;;
    *) echo "$1 CPUs (taskset -c $(cpu_list "$1"))" ;;
  esac
}
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# The cold cache. Each size's library lives on its own ext4 image file,
# WORKDIR/cold-N-seedS.img, mounted at WORKDIR/cold-N-seedS. Unmounting it
# empties the kernel's inode and dentry caches of that file system and
# detaches its loop device, which takes the device's block cache with it; the
# image's own pages in the page cache of the disk under WORKDIR are then
# dropped too (dd's nocache), so the next run reads the tree from the disk.
# Mounted read-only for the runs, so that no atime is written.
cold_image() { echo "$work/cold-$1-seed$seed.img"; }
cold_mount_point() { echo "$work/cold-$1-seed$seed"; }
cold_library() { echo "$(cold_mount_point "$1")/library-$1-seed$seed"; }
cold_used=()
slow_used=()
measuring=""
cleanup() {
  local n mnt img dev
  if [ -n "$measuring" ]; then
    kill -TERM -- "-$measuring" 2>/dev/null || true
    wait "$measuring" 2>/dev/null || true
  fi
  for n in "${cold_used[@]}"; do
    mnt=$(cold_mount_point "$n")
    img=$(cold_image "$n")
    while mountpoint -q "$mnt"; do umount "$mnt" 2>/dev/null || umount -l "$mnt" || break; done
    for dev in $(losetup -n -O NAME -j "$img" 2>/dev/null); do losetup -d "$dev" 2>/dev/null || true; done
  done
  # The pass-through ended with the measuring group, or ends once unmounted.
  for n in "${slow_used[@]}"; do
    mnt=$(slow_mount_point "$n")
    while findmnt -n --mountpoint "$mnt" >/dev/null; do umount "$mnt" 2>/dev/null || umount -l "$mnt" || break; done
  done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cold_unmount() {  # N
  local mnt img tries=0
  mnt=$(cold_mount_point "$1")
  img=$(cold_image "$1")
  while mountpoint -q "$mnt"; do umount "$mnt"; done
  # Only when the file system has ended does its loop device go (autoclear);
  # while it is still attached, its caches live on.
  while [ -n "$(losetup -n -O NAME -j "$img")" ]; do
    if [ $((tries += 1)) -gt 50 ]; then
      echo "run.sh: '$img' is still attached to $(losetup -n -O NAME -j "$img" | tr '\n' ' ')after unmounting it, so its cache cannot be made cold;" \
        "something else holds it. See 'losetup -l' and 'findmnt'." >&2
      return 1
    fi
    sleep 0.1
  done
  dd if="$img" iflag=nocache count=0 status=none
  if [ "$drop_caches" = 1 ]; then sync; echo 3 >/proc/sys/vm/drop_caches; fi
}
cold_mount() { mount -o "loop,${2:-ro}" "$(cold_image "$1")" "$(cold_mount_point "$1")"; }  # N [rw]
cold_remount() { cold_unmount "$1"; cold_mount "$1"; }  # N
# 512-byte sectors read so far from the loop device under the image of N files.
sectors_read() {  # N
  local dev; dev=$(findmnt -n -o SOURCE --mountpoint "$(cold_mount_point "$1")")
  awk '{ print $3 }' "/sys/class/block/${dev##*/}/stat"
}
# Makes the image of N files when it is missing (sparse; about 2 KiB a file
# and an inode for each file and folder, with room to spare) and makes or
# refreshes the library inside it. Prints make_library's line.
cold_prepare() {  # N
  local img mnt
  img=$(cold_image "$1")
  mnt=$(cold_mount_point "$1")
  if [ ! -e "$img" ]; then
    truncate -s $((64 * 1024 * 1024 + $1 * 2048)) "$img"
    mkfs.ext4 -F -q -m 0 -N $(($1 * 13 / 10 + 10000)) -E lazy_itable_init=0,lazy_journal_init=0 "$img"
  fi
  mkdir -p "$mnt"
  while mountpoint -q "$mnt"; do umount "$mnt"; done
  cold_mount "$1" rw
  "$make_library" "$(cold_library "$1")" "$1" "$seed"
  umount "$mnt"
  cold_mount "$1"
}

# Slow storage. The library of N files, WORKDIR/library-N-seedS, is seen
# through slowfs (bench/slowfs.cpp) at WORKDIR/slow-N-seedS: every request
# the kernel makes of it (lookup, stat, open, listing, close ...) waits the
# latency, and nothing is cached, not even for an instant, so that every stat
# reaches it. A mount of its own for every run: the counts it writes when
# unmounted are that run's alone.
slow_mount_point() { echo "$work/slow-$1-seed$seed"; }
slow_pid=""
slow_mount() {  # N LATENCY_US STATS
  local mnt tries=0
  mnt=$(slow_mount_point "$1")
  mkdir -p "$mnt"
  rm -f "$3"
  taskset -c "$own_cpus" "$slowfs" --latency "$2" --stats "$3" "$work/library-$1-seed$seed" "$mnt" 2>>"$results/slowfs.log" &
  slow_pid=$!
  until findmnt -n --mountpoint "$mnt" >/dev/null; do
    if ! kill -0 "$slow_pid" 2>/dev/null || [ $((tries += 1)) -gt 400 ]; then
      echo "run.sh: slowfs did not mount '$mnt'; see $results/slowfs.log." >&2
      return 1
    fi
    sleep 0.05
  done
}
slow_unmount() {  # N
  local mnt; mnt=$(slow_mount_point "$1")
  umount "$mnt"
  wait "$slow_pid" || { echo "run.sh: slowfs on '$mnt' failed; see $results/slowfs.log." >&2; return 1; }
  slow_pid=""
}
# "REQUESTS,MOST,MEAN" from the counts slowfs wrote to STATS.
slow_counts() {  # STATS
  awk '{ v[$1] = $2 } END { printf "%d,%d,%s", v["requests"], v["most_in_flight"], v["mean_in_flight"] }' "$1"
}

# Runs each command once on LIB into DIR and checks that all select the same
# files, and as many as the generator counted. Sets `selected` to korimba-cli's
# count; returns 1 on any difference.
check_selection() {  # LIB DIR EXPECTED WHERE CACHE
  local lib="$1" dir="$2" tool ok=0 tools
  read -r -a tools <<<"$(checked_of "$5")"
  tools=("${tools[@]:1}")
  mkdir -p "$dir"
  if [ "$html" = 1 ]; then check_html "$@"; return; fi
  if ! eval "$(command_line korimba-cli "$lib" "$dir/korimba.m3u")" || [ ! -s "$dir/korimba.m3u" ]; then
    if [ "$cli_mode" = file ]; then
      echo "run.sh: korimba-cli did not take -o; printing the list instead." >&2
      cli_mode=stdout
      eval "$(command_line korimba-cli "$lib" "$dir/korimba.m3u")"
    else
      echo "run.sh: korimba-cli failed on '$lib'." >&2
      exit 1
    fi
  fi
  for tool in "${tools[@]}"; do eval "$(command_line "$tool" "$lib" "$(output_of "$dir" "$tool")")"; done
  normalise "$dir/korimba.m3u" >"$dir/korimba.txt"
  [ -z "$baseline" ] || normalise "$dir/baseline.m3u" >"$dir/baseline.txt"
  # A folder link into the library shows its files a second time, under the
  # link's path, to the other tools; korimba-cli walks each folder once and
  # lists them under their real path only. Those second copies are set aside.
  find "$lib" -type l -xtype d -printf '%p/\n' >"$dir/aliases"
  for tool in "${tools[@]}"; do
    if [ -s "$dir/aliases" ]; then
      grep -v -F -f "$dir/aliases" "$dir/$tool.txt" >"$dir/$tool.once.txt" || true
    else
      cp "$dir/$tool.txt" "$dir/$tool.once.txt"
    fi
  done
  local twice=$(($(wc -l <"$dir/fd.txt") - $(wc -l <"$dir/fd.once.txt")))
  selected=$(wc -l <"$dir/korimba.txt")
  if [ "$selected" != "$(($3 - twice))" ]; then
    say "- MISMATCH, $4: korimba-cli selected $selected files, the library holds $3, $twice of them a second time through a folder link"
    ok=1
  fi
  for tool in "${tools[@]}"; do
    if ! cmp -s "$dir/korimba.txt" "$dir/$tool.once.txt"; then
      ok=1
      say "- MISMATCH, $4: korimba-cli selected $selected files, $(label "$tool") $(wc -l <"$dir/$tool.once.txt") (without second copies)"
      say "  only korimba-cli (first 5):"
      LC_ALL=C comm -23 "$dir/korimba.txt" "$dir/$tool.once.txt" | head -5 | sed 's/^/    /' | tee -a "$report"
      say "  only $(label "$tool") (first 5):"
      LC_ALL=C comm -13 "$dir/korimba.txt" "$dir/$tool.once.txt" | head -5 | sed 's/^/    /' | tee -a "$report"
    fi
  done
  [ "$ok" = 1 ] || [ "$twice" = 0 ] || say "- $4: the other tools list $twice files a second time through a folder link; set aside"
  [ "$ok" = 1 ] || say "- $4: $(grouped "$selected") files selected by all $((${#tools[@]} + 1))"
  return "$ok"
}

# The HTML mode's check: the page has a row group for each line of the
# playlist (the selection itself is checked against the other tools without
# --html).
check_html() {  # LIB DIR EXPECTED WHERE
  local lib="$1" dir="$2" rows
  eval "$(command_line korimba-cli "$lib" "$(output_of "$dir" korimba-cli)")"
  eval "$(command_line korimba-html "$lib" "$(output_of "$dir" korimba-html)")"
  normalise "$(output_of "$dir" korimba-cli)" >"$dir/korimba.txt"
  selected=$(wc -l <"$dir/korimba.txt")
  rows=$(grep -c '^<td nowrap><font color=deeppink><small>' "$(output_of "$dir" korimba-html)" || true)
  if [ "$selected" = 0 ] || [ "$rows" != "$selected" ]; then
    say "- MISMATCH, $4: the playlist holds $selected files and the HTML list $rows rows"
    return 1
  fi
  say "- $4: $(grouped "$selected") files in the playlist and as many rows in the HTML list ($(mib $(($(stat -c %s "$(output_of "$dir" korimba-html)") / 1024))) MiB)"
}

# Shows that a remount leaves the image of N files cold: the image's pages in
# memory after the unmount, and what a walk reads from the loop device right
# after the mount and once more without one. Sets cold_walk[N] to the sectors
# the first walk read; returns 1 unless it read more than twice the second.
cold_check() {  # N
  local lib img s0 s1 s2 t0 t1 t2 resident
  lib=$(cold_library "$1")
  img=$(cold_image "$1")
  cold_unmount "$1" || exit 1
  resident=$(fincore -n -b -o RES "$img")
  cold_mount "$1"
  s0=$(sectors_read "$1"); t0=$(now_us)
  find -L "$lib" -type f >/dev/null
  s1=$(sectors_read "$1"); t1=$(now_us)
  find -L "$lib" -type f >/dev/null
  s2=$(sectors_read "$1"); t2=$(now_us)
  say "- $(grouped "$1") files: after unmounting, $(mib $((resident / 1024))) MiB of the image stayed in memory;" \
    "a walk (find -L) right after mounting read $(mib $(((s1 - s0) / 2))) MiB from the image in" \
    "$(awk -v u=$((t1 - t0)) 'BEGIN { printf "%.2f", u / 1e6 }') s," \
    "the same walk again $(mib $(((s2 - s1) / 2))) MiB in $(awk -v u=$((t2 - t1)) 'BEGIN { printf "%.2f", u / 1e6 }') s"
  cold_walk[$1]=$((s1 - s0))
  [ $((s1 - s0)) -gt $((2 * (s2 - s1))) ]
}

# One configuration: rounds of every command on LIB, the first ones untimed
# (they warm the tree and read the peak memory), in a shell pinned to the CPU
# set, so every program of every command inherits the set and no extra
# program is timed. Writes DIR/times.csv (round, command, microseconds, sectors
# read from the image; on slow storage the requests, the most in flight and
# the mean in flight), DIR/rss/, DIR/requests/ (slowfs's counts), DIR/cpus (the
# CPUs allowed) and DIR/mismatch (runs whose output differed from REF's).
measure() {  # N CACHE SET LIB REF DIR
  local n="$1" cache="$2" set="$3" lib="$4" ref="$5" dir="$6"
  mkdir -p "$dir/out" "$dir/rss"
  : >"$dir/times.csv"
  # In a process group of its own (set -m), so that the cleanup at exit can
  # end it together with the command it is running, which holds the mount.
  set -m
  (
    [ "$set" = all ] || taskset -p -c "$(cpu_list "$set")" "$BASHPID" >/dev/null
    sed -n 's/^Cpus_allowed_list:\s*//p' "/proc/$BASHPID/status" >"$dir/cpus"
    untimed=$warmup rounds=$warm_runs
    [ "$cache" != cold ] || { untimed=1; rounds=$cold_runs; }
    [ "$cache" != slow ] || { untimed=1; rounds=$slow_runs; mkdir -p "$dir/requests"; }
    read -r -a commands <<<"$(commands_of "$cache")"
    declare -A timed_line
    for name in "${commands[@]}"; do timed_line[$name]=$(command_line "$name" "$lib" "$(output_of "$dir/out" "$name")"); done
    k=${#commands[@]}
    for ((r = 0; r < untimed + rounds; r++)); do
      for ((i = 0; i < k; i++)); do
        name=${commands[$(((r + i) % k))]}
        if [ "$r" -lt "$untimed" ]; then
          line=$(command_line "$name" "$lib" "$(output_of "$dir/out" "$name")" "$dir/rss/$name.$r")
        else
          line=${timed_line[$name]}
        fi
        s0=0 s1=0 counts=0,0,0
        if [ "$cache" = cold ]; then cold_remount "$n"; s0=$(sectors_read "$n"); fi
        if [ "$cache" = slow ]; then slow_mount "$n" "$latency_us" "$dir/requests/$name.$r" || exit 1; fi
        t0=$(now_us)
        eval "$line" || { echo "run.sh: $(label "$name") failed on '$lib': $line" >&2; exit 1; }
        t1=$(now_us)
        [ "$cache" != cold ] || s1=$(sectors_read "$n")
        if [ "$cache" = slow ]; then slow_unmount "$n" || exit 1; counts=$(slow_counts "$dir/requests/$name.$r"); fi
        cmp -s "$(output_of "$dir/out" "$name")" "$(output_of "$ref" "$name")" || echo "$r $name" >>"$dir/mismatch"
        [ "$r" -lt "$untimed" ] || echo "$((r - untimed)),$name,$((t1 - t0)),$((s1 - s0)),$counts" >>"$dir/times.csv"
      done
    done
  ) &
  measuring=$!
  set +m
  wait "$measuring"
  measuring=""
}

# Per command of TIMES.CSV: "time NAME s" and "read NAME MiB" (medians),
# "shallow NAME runs" (runs that read fewer than FEW sectors from the image),
# "requests NAME n", "most NAME n" and "mean NAME n" (medians of slowfs's counts),
# and for the others "ratio NAME r", the median over the rounds of
# korimba-cli's time over NAME's in the same round.
stats() {  # TIMES.CSV FEW
  awk -F, -v few="$2" '
    function median(list,   v, n, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) {
        t = v[i] + 0
        for (j = i - 1; j >= 1 && v[j] + 0 > t; j--) v[j + 1] = v[j]
        v[j + 1] = t
      }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { us[$1, $2] = $3; times[$2] = times[$2] " " $3; reads[$2] = reads[$2] " " $4
      requests[$2] = requests[$2] " " $5; most[$2] = most[$2] " " $6; mean[$2] = mean[$2] " " $7
      rounds[$1] = 1; names[$2] = 1; shallow[$2] += ($4 < few) }
    END {
      for (x in names) {
        printf "time %s %.6f\n", x, median(times[x]) / 1e6
        printf "read %s %.1f\n", x, median(reads[x]) * 512 / 1048576
        printf "shallow %s %d\n", x, shallow[x] + 0
        printf "requests %s %d\nmost %s %d\nmean %s %.1f\n", x, median(requests[x]), x, median(most[x]), x, median(mean[x])
        if (x == "korimba-cli") continue
        l = ""; m = ""
        for (r in rounds) if ((r, x) in us && (r, "korimba-cli") in us) {
          l = l " " us[r, "korimba-cli"] / us[r, x]; m = m " " us[r, x] / us[r, "korimba-cli"]
        }
        printf "ratio %s %.6f\n", x, median(l)
        printf "over %s %.6f\n", x, median(m)
      }
    }' "$1"
}
peak_kib() {  # FILE...: the largest peak GNU time wrote to any of them
  local f best=0
  for f in "$@"; do [ -s "$f" ] && best=$(max_of "$best" "$(tail -1 "$f")"); done
  echo "$best"
}

started=$(now_us)
say "# Korimba benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$repo" describe --always --dirty 2>/dev/null || echo "?")"
say ""
say "- command: \`$invocation\`"
say "- machine: $(nproc) cores ($(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)), $(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r); load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$html" = 1 ]; then
  say "- HTML mode: korimba-cli writing its HTML list (--html) against its playlist, in the same rounds"
else
  say "- tools: $(find --version | head -1); $(bfs --version | head -1); $("$fd_bin" --version); $(sort --version | head -1)"
fi
say "- korimba-cli: $( [ "$cli_mode" = file ] && echo "writes the playlist (-o)" || echo "prints the list (stdout redirected to the playlist file)")"
[ -z "$baseline" ] || say "- baseline: $baseline ($("$baseline" --version 2>/dev/null | head -1 || echo "no version"))"
say "- rounds: each runs every command once, the order rotating by one from round to round;" \
  "warm cache: $warmup untimed, then $warm_runs timed; cold cache: 1 untimed, then $cold_runs timed," \
  "each run after a remount$( [ "$drop_caches" = 1 ] && echo " and drop_caches");" \
  "slow storage: 1 untimed, then $slow_runs timed; seed $seed"
[ "$html" = 1 ] || say "- wall time of each command line, sort included; fd uses its default threads (as many as the CPUs allowed), fd -j1 one, fd -j16 sixteen"
if in_list slow "$caches"; then
  say "- slow storage: slowfs, a FUSE pass-through of the library that waits ${latency_us} µs in every request, with no entry or" \
    "attribute caching and no readdirplus, mounted afresh before every run and running on CPUs $own_cpus whatever CPUs the commands run on"
fi

failed=0
declare -A stat rss rss_sort cpus_allowed took selection cold_walk
configs=()
for cache in $caches; do for set in $cpu_sets; do configs+=("$cache/$set"); done; done

say ""
say "## Selection"
say ""
for n in $sizes; do
  for cache in $caches; do
    [ "$cache" != cold ] || in_list "$n" "$cold_sizes" || continue
    [ "$cache" != slow ] || in_list "$n" "$slow_sizes" || continue
    if [ "$cache" != cold ]; then
      lib="$work/library-$n-seed$seed"
      echo "== making or refreshing $lib" >&2
      line=$("$make_library" "$lib" "$n" "$seed")
    else
      lib=$(cold_library "$n")
      echo "== making or refreshing $lib on its image" >&2
      cold_used+=("$n")
      cold_prepare "$n" >"$results/library-$n.txt"
      line=$(cat "$results/library-$n.txt")
    fi
    expected=$(echo "$line" | sed -n 's/.*; \([0-9]*\) media files written within 1000 days.*/\1/p')
    selection[$n]="${line#* * }"; selection[$n]="${selection[$n]%% (*}"
    ref="$results/$n/$cache/selection"
    if [ "$cache" = slow ]; then
      # Checked through the pass-through, without its latency: the tree it shows.
      lib=$(slow_mount_point "$n")
      slow_used+=("$n")
      slow_mount "$n" 0 "$results/$n/slow-check.counts"
      check_selection "$lib" "$ref" "$expected" "$(grouped "$n") files, slow storage ($lib)" slow || failed=1
      slow_unmount "$n"
    else
      check_selection "$lib" "$ref" "$expected" "$(grouped "$n") files, $cache cache ($lib)" "$cache" || failed=1
    fi
    if [ "$cache" = cold ]; then
      cold_check "$n" || { say "  the remount did not leave the file system cold"; failed=1; }
    fi
    for set in $cpu_sets; do
      dir="$results/$n/$cache/cpus-$set"
      echo "== timing on $n files, $( [ "$cache" = slow ] && echo "slow storage" || echo "$cache cache"), $(cpu_title "$set")" >&2
      t0=$(now_us)
      measure "$n" "$cache" "$set" "$lib" "$ref" "$dir"
      took[$cache/$set,$n]=$(awk -v u=$(($(now_us) - t0)) 'BEGIN { print u / 1e6 }')
      cpus_allowed[$cache/$set]=$(cat "$dir/cpus")
      while read -r what name value; do stat[$what,$cache/$set,$n,$name]=$value; done < <(stats "$dir/times.csv" "$( [ "$cache" != cold ] && echo 0 || echo $((cold_walk[$n] / 2)))")
      for name in $(commands_of "$cache"); do
        k=$(peak_kib "$dir/rss/$name".*.walker)
        rss[$cache/$set,$n,$name]=$k
        rss[$n,$name]=$(max_of "${rss[$n,$name]:-0}" "$k")
        rss_sort[$n,$name]=$(max_of "${rss_sort[$n,$name]:-0}" "$(peak_kib "$dir/rss/$name".*.sort)")
      done
      if [ -s "$dir/mismatch" ]; then
        failed=1
        say "- MISMATCH, $(grouped "$n") files, $cache cache, $(cpu_title "$set"): an output differed from the check's in" \
          "$(wc -l <"$dir/mismatch") runs ($(head -3 "$dir/mismatch" | tr '\n' ';' | sed 's/;$//'); see $dir/out)"
      fi
    done
    [ "$cache" != cold ] || cold_unmount "$n"
  done
done
say ""
say "Libraries: $(for n in $sizes; do printf '%s: %s; ' "$(grouped "$n")" "${selection[$n]}"; done | sed 's/; $//')."

for config in "${configs[@]}"; do
  cache=${config%/*} set=${config#*/}
  measured=()
  for n in $sizes; do [ -n "${took[$config,$n]:-}" ] && measured+=("$n"); done
  [ ${#measured[@]} -gt 0 ] || continue
  read -r -a commands <<<"$(commands_of "$cache")"
  others=("${commands[@]:1}")
  title="$cache cache"
  [ "$cache" != slow ] || title="slow storage, ${latency_us} µs a request"
  say ""
  say "## $title, $(cpu_title "$set")"
  say ""
  case "$cache" in warm) k=$warm_runs ;; cold) k=$cold_runs ;; slow) k=$slow_runs ;; esac
  if [ "$html" = 1 ]; then
    say "CPUs allowed: ${cpus_allowed[$config]}. Median of $k rounds;" \
      "HTML / playlist is the median over the rounds of the HTML list's time over the playlist's in the same round."
    say ""
    say "| files | playlist s | HTML list s | HTML / playlist | playlist peak MiB | HTML peak MiB |"
    say "|------:|-----------:|------------:|----------------:|------------------:|--------------:|"
    for n in "${measured[@]}"; do
      say "| $(grouped "$n") | $(fixed "${stat[time,$config,$n,korimba-cli]}" 3) | $(fixed "${stat[time,$config,$n,korimba-html]}" 3)" \
        "| $(fixed "${stat[over,$config,$n,korimba-html]}" 2) | $(mib "${rss[$config,$n,korimba-cli]}") | $(mib "${rss[$config,$n,korimba-html]}") |"
    done
    continue
  fi
  say "CPUs allowed: ${cpus_allowed[$config]}. Median of $k rounds;" \
    "a ratio is korimba-cli's time over the other command's in the same round (below 1: korimba-cli is faster)."
  say ""
  row="| files | korimba-cli s" rule="|------:|--------------:"
  for name in "${others[@]}"; do row+=" | / $(label "$name")"; rule+="|------:"; done
  say "$row | korimba-cli peak MiB |"
  say "$rule|---------------------:|"
  for n in "${measured[@]}"; do
    row="| $(grouped "$n") | $(fixed "${stat[time,$config,$n,korimba-cli]}" 3)"
    for name in "${others[@]}"; do row+=" | $(fixed "${stat[ratio,$config,$n,$name]}" 2)"; done
    say "$row | $(mib "${rss[$config,$n,korimba-cli]}") |"
  done
  say ""
  say "Median seconds:"
  say ""
  row="| files" rule="|------:"
  for name in "${commands[@]}"; do row+=" | $(label "$name")"; rule+="|------:"; done
  say "$row |"
  say "$rule|"
  for n in "${measured[@]}"; do
    row="| $(grouped "$n")"
    for name in "${commands[@]}"; do row+=" | $(fixed "${stat[time,$config,$n,$name]}" 3)"; done
    say "$row |"
  done
  if [ "$cache" = slow ]; then
    say ""
    say "Requests to the storage per run, the most in flight at once and the mean in flight (from the first request to" \
      "the last), medians:"
    say ""
    row="| files" rule="|------:"
    for name in "${commands[@]}"; do row+=" | $(label "$name")"; rule+="|------:"; done
    say "$row |"
    say "$rule|"
    for n in "${measured[@]}"; do
      row="| $(grouped "$n")"
      for name in "${commands[@]}"; do
        row+=" | $(grouped "${stat[requests,$config,$n,$name]}"), ${stat[most,$config,$n,$name]}, ${stat[mean,$config,$n,$name]}"
      done
      say "$row |"
    done
  fi
  if [ "$cache" = cold ]; then
    say ""
    say "Read from the image per run (MiB, median):"
    say ""
    say "| files | korimba-cli | fd | fd -j1 | bfs | find |"
    say "|------:|------------:|---:|-------:|----:|-----:|"
    shallow=()
    for n in "${measured[@]}"; do
      row="| $(grouped "$n")"
      for name in "${commands[@]}"; do
        row+=" | ${stat[read,$config,$n,$name]}"
        [ "${stat[shallow,$config,$n,$name]}" = 0 ] ||
          shallow+=("- NOT COLD: $(label "$name") read less than half of what the check's walk read in ${stat[shallow,$config,$n,$name]} runs at $(grouped "$n") files")
      done
      say "$row |"
    done
    if [ ${#shallow[@]} -gt 0 ]; then
      failed=1
      say ""
      printf '%s\n' "${shallow[@]}" | tee -a "$report"
    fi
  fi
  say ""
  row="korimba-cli per 100,000 files:"
  for n in "${measured[@]}"; do
    row+=" $(awk -v s="${stat[time,$config,$n,korimba-cli]}" -v n="$n" 'BEGIN { printf "%.3f", s * 100000 / n }') s at $(grouped "$n");"
  done
  say "${row%;}"
done

if [ "$html" = 0 ]; then
say ""
say "## Peak memory"
say ""
say "MiB, the largest in any configuration's untimed rounds; for the others, the walker + sort in its pipeline."
say ""
ran=()
for name in "${all_commands[@]}"; do
  for n in $sizes; do if [ -n "${rss[$n,$name]:-}" ]; then ran+=("$name"); break; fi; done
done
row="| files" rule="|------:"
for name in "${ran[@]}"; do row+=" | $(label "$name")"; rule+="|------:"; done
say "$row |"
say "$rule|"
for n in $sizes; do
  row="| $(grouped "$n") | $(mib "${rss[$n,korimba-cli]:-0}")"
  for name in "${ran[@]:1}"; do
    row+=" | $(mib "${rss[$n,$name]:-0}")"
    [ "$name" = baseline ] || row+=" + $(mib "${rss_sort[$n,$name]:-0}")"
  done
  say "$row |"
done
fi

say ""
say "## Time taken"
say ""
say "Each configuration, untimed rounds and remounts included."
say ""
row="| files |" rule="|------:|"
for config in "${configs[@]}"; do row+=" ${config%/*}, ${config#*/} CPU$( [ "${config#*/}" = 1 ] || echo s) |"; rule+="------:|"; done
say "$row"
say "$rule"
for n in $sizes; do
  row="| $(grouped "$n") |"
  for config in "${configs[@]}"; do
    if [ -n "${took[$config,$n]:-}" ]; then row+=" $(duration "${took[$config,$n]}") |"; else row+=" – |"; fi
  done
  say "$row"
done

if [ "$micro" = 1 ]; then
  middle=""
  for n in $sizes; do [ "$n" = 200000 ] && middle=$n; done
  middle=${middle:-${sizes##* }}
  lib="$work/library-$middle-seed$seed"
  "$make_library" "$lib" "$middle" "$seed" >/dev/null
  say ""
  say "## Micro-benchmarks of the core"
  say ""
  say "The finder on $(basename "$lib"):"
  say ""
  say '```'
  KORIMBA_BENCH_LIBRARY="$lib" "$build/bench/core_bench" --benchmark_min_time=0.5 2>/dev/null | tee -a "$report"
  say '```'
fi

say ""
say "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $(duration "$(awk -v u=$(($(now_us) - started)) 'BEGIN { print u / 1e6 }')") in all."
say "Everything is in $results"
if [ "$failed" = 1 ]; then
  echo "run.sh: the tools did not all select the same files, or a cold run was not cold; see the MISMATCH and NOT COLD lines above." >&2
  exit 1
fi
