#!/usr/bin/env bash
# run-ftp-bench.sh -- measure Tovrik side by side with vsftpd, pure-ftpd and proftpd
# on loopback, with the shared FTP benchmark harness (ftpbench.py + run-peers.sh).
#
# Usage (as root, Debian 12; the peers are installed and started by run-peers.sh):
#   bash bench/run-ftp-bench.sh
#   ROUNDS=2 TESTS=download,small,sess_seq bash bench/run-ftp-bench.sh
#   PEERS="vsftpd" CALIBRATE=0 PHYSICAL=0 bash bench/run-ftp-bench.sh
#   TOVRIK_BIN=/path/to/tovrik bash bench/run-ftp-bench.sh   # skip the build
#
# What it does:
#   1. Builds tovrik (Release, tests and micro benchmarks off) in $BUILD_DIR, unless
#      TOVRIK_BIN names a binary.
#   2. Runs run-peers.sh with ROUNDS=0 KEEP_RUNNING=1: it installs the peers, creates the
#      local user "ftpbench" and the fixtures in /tmp/ftpbench/root (1 GiB file, 2000 small
#      files, list10k/, upload/, a tmpfs on upload-tmpfs/), starts the peers (and the
#      harness's calibration stub "ftpnull") and leaves them running without measuring.
#   3. Writes a Tovrik configuration for the same user, whose home is the fixture root with
#      all rights, listening on 127.0.0.1 only, and starts Tovrik: once with the default
#      settings (port $TOVRIK_PORT) and once with SocketNoNagle=YES (the next port).
#   4. Optionally measures the machine's physical limits (ftpbench.py physical).
#   5. Runs "ftpbench.py run" once per server per round, rotating the order every round
#      (interleaved rounds, --first-run N for round N).
#   6. Prints the summary table (ftpbench.py summarize --markdown), the ratio Tovrik / best
#      peer for every metric, every failed test, and the load average seen before each run.
#   7. Stops every server it started (by PID) and unmounts the tmpfs.
#
# Environment knobs (defaults in brackets):
#   ROUNDS [3]        interleaved rounds
#   PEERS ["vsftpd pure-ftpd proftpd"]
#   TESTS [download,download_curl,upload,upload_tmpfs,small,sess_seq,sess_par,list,idle]
#   SESSIONS [100,1000]  idle-session levels for the idle test
#   CALIBRATE [1]     also measure the harness's do-nothing stub (small/session/idle tests)
#   PHYSICAL [1]      also measure loopback TCP / page-cache limits
#   TOVRIK_PORT [2130] port of the "tovrik" variant; "tovrik-nodelay" uses the next one
#   TOVRIK_VARIANTS ["tovrik tovrik-nodelay"]  Tovrik configurations to measure:
#                     tovrik = default settings, tovrik-nodelay = plus SocketNoNagle=YES,
#                     tovrik-before = default settings with $TOVRIK_BEFORE_BIN
#   TOVRIK_BIN []     binary to measure; empty = build $REPO in $BUILD_DIR
#   TOVRIK_BEFORE_BIN []  an earlier binary, measured as "tovrik-before" in the same
#                     rounds (before/after on a busy machine), port $TOVRIK_PORT + 2
#   BUILD_DIR [$REPO/build-bench]
#   HARNESS [$REPO/../shared/bench]  directory with ftpbench.py and run-peers.sh
#   HARNESS_ARGS [""] extra arguments for every "ftpbench.py run"
#   MAX_SMALL_S [30]  time limit of the small-file test (the rate is files done / time taken)
#   QUIET_WAIT_S [20] before each run, wait up to this long for a second in which the
#                     machine's CPUs are less than 25 % busy (other users' builds)
#   RUN_TIMEOUT [600] seconds one "ftpbench.py run" (one server, one round) may take
#   OUT [/tmp/ftpbench/tovrik-<date>]  results.jsonl, table.md, ratios.md, logs
#   KEEP_RUNNING [0]  1 = leave all servers running at the end
#
# Fixed by run-peers.sh: user ftpbench / ftpbench-pass, fixture root /tmp/ftpbench/root,
# peer ports vsftpd 2121, pure-ftpd 2122, proftpd 2123, ftpnull 2129.
# Everything listens on and connects to 127.0.0.1 only.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HARNESS="${HARNESS:-$REPO/../shared/bench}"
ROUNDS="${ROUNDS:-3}"
PEERS="${PEERS:-vsftpd pure-ftpd proftpd}"
TESTS="${TESTS:-download,download_curl,upload,upload_tmpfs,small,sess_seq,sess_par,list,idle}"
SESSIONS="${SESSIONS:-100,1000}"
CALIBRATE="${CALIBRATE:-1}"
PHYSICAL="${PHYSICAL:-1}"
TOVRIK_PORT="${TOVRIK_PORT:-2130}"
TOVRIK_VARIANTS="${TOVRIK_VARIANTS:-tovrik tovrik-nodelay}"
TOVRIK_BIN="${TOVRIK_BIN:-}"
TOVRIK_BEFORE_BIN="${TOVRIK_BEFORE_BIN:-}"
BUILD_DIR="${BUILD_DIR:-$REPO/build-bench}"
HARNESS_ARGS="${HARNESS_ARGS:-}"
RUN_TIMEOUT="${RUN_TIMEOUT:-600}"
MAX_SMALL_S="${MAX_SMALL_S:-30}"
QUIET_WAIT_S="${QUIET_WAIT_S:-20}"
OUT="${OUT:-/tmp/ftpbench/tovrik-$(date +%Y%m%d-%H%M%S)}"
KEEP_RUNNING="${KEEP_RUNNING:-0}"

BASE=/tmp/ftpbench
ROOT=$BASE/root
RUNDIR=$BASE/run
FTPUSER=ftpbench
FTPPASS=ftpbench-pass
PY=python3
FTPBENCH="$HARNESS/ftpbench.py"

declare -A PORT=([vsftpd]=2121 [pure-ftpd]=2122 [proftpd]=2123 [vsftpd-noisolate]=2124
                 [proftpd-delay]=2125 [ftpnull]=2129 [tovrik]=$TOVRIK_PORT)
declare -A PID=()

log() { echo "[ftp-bench $(date +%H:%M:%S)] $*" >&2; }
cpu_busy_1s() {  # percent of all CPUs busy during one second, from /proc/stat
    local a b
    a=($(head -1 /proc/stat)); sleep 1; b=($(head -1 /proc/stat))
    local busy=$(( (b[1]+b[2]+b[3]+b[6]+b[7]+b[8]) - (a[1]+a[2]+a[3]+a[6]+a[7]+a[8]) ))
    local idle=$(( (b[4]+b[5]) - (a[4]+a[5]) ))
    echo $(( 100 * busy / (busy + idle + 1) ))
}
wait_quiet() {  # prints the busy percentage it settled for
    local t=0 pc
    pc=$(cpu_busy_1s)
    while [ "$pc" -ge 25 ] && [ "$t" -lt "$QUIET_WAIT_S" ]; do
        pc=$(cpu_busy_1s); t=$((t + 1))
    done
    echo "$pc"
}
load1() { cut -d' ' -f1 /proc/loadavg; }

[ "$(id -u)" = 0 ] || { log "run as root (run-peers.sh installs packages, adds a user, mounts a tmpfs)"; exit 2; }
[ -f "$FTPBENCH" ] && [ -f "$HARNESS/run-peers.sh" ] || { log "harness not found in $HARNESS"; exit 2; }

# ---------------------------------------------------------------- stop / cleanup
descendants() {  # the pid and all its descendants
    $PY - "$1" <<'EOF'
import os, sys
root = int(sys.argv[1]); pp = {}
for d in os.listdir("/proc"):
    if d.isdigit():
        try:
            s = open("/proc/%s/stat" % d).read()
            pp[int(d)] = int(s[s.rindex(")") + 2:].split()[1])
        except Exception:
            pass
out, todo = [], [root]
while todo:
    p = todo.pop()
    if p in pp:
        out.append(p)
    todo += [c for c, q in pp.items() if q == p]
print(" ".join(map(str, out)))
EOF
}

stop_one() {
    local name=$1 pid=$2 pids q
    pids=$(descendants "$pid")
    [ -n "$pids" ] || return 0
    log "stopping $name (pids: $pids)"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    for q in $pids; do kill -0 "$q" 2>/dev/null && kill -TERM "$q" 2>/dev/null || true; done
    sleep 0.3
    for q in $pids; do kill -0 "$q" 2>/dev/null && kill -KILL "$q" 2>/dev/null || true; done
}

cleanup() {
    if [ "$KEEP_RUNNING" = 1 ]; then
        for p in "${!PID[@]}"; do log "left running: $p pid ${PID[$p]} port ${PORT[$p]}"; done
        return
    fi
    for p in "${!PID[@]}"; do stop_one "$p" "${PID[$p]}"; done
    PID=()
    if mountpoint -q "$ROOT/upload-tmpfs" 2>/dev/null; then umount "$ROOT/upload-tmpfs" || true; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

T0=$(date +%s)
mkdir -p "$OUT"
RES="$OUT/results.jsonl"
LOADS="$OUT/load.txt"
: >"$RES"
: >"$LOADS"
echo "start: $(date -Is)  cores: $(nproc)  loadavg: $(cat /proc/loadavg)" >>"$LOADS"

# ---------------------------------------------------------------- 1. tovrik binary
if [ -z "$TOVRIK_BIN" ]; then
    log "building tovrik (Release) in $BUILD_DIR"
    cmake -S "$REPO" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTOVRIK_TESTS=OFF \
        -DTOVRIK_BENCH=OFF >"$OUT/build.log" 2>&1
    cmake --build "$BUILD_DIR" --target tovrik -j2 >>"$OUT/build.log" 2>&1 \
        || { log "build failed, see $OUT/build.log"; exit 1; }
    TOVRIK_BIN="$BUILD_DIR/tovrik"
fi
[ -x "$TOVRIK_BIN" ] || { log "no tovrik binary at $TOVRIK_BIN"; exit 1; }
log "tovrik binary: $TOVRIK_BIN ($(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo '?'))"

# ---------------------------------------------------------------- 2. peers, user, fixtures
# ROUNDS=0 and PHYSICAL=0: run-peers.sh only installs, prepares the fixtures and starts the
# servers; KEEP_RUNNING=1 leaves them up for the interleaved rounds below.  Its own summary
# step reads an (empty) results file that is created here beforehand.
mkdir -p "$OUT/peers-setup"
: >"$OUT/peers-setup/results.jsonl"
log "starting peers ($PEERS) with run-peers.sh (log: $OUT/peers-setup/run-peers.log)"
ROUNDS=0 PHYSICAL=0 KEEP_RUNNING=1 CALIBRATE="$CALIBRATE" PEERS="$PEERS" TESTS="$TESTS" \
    OUT="$OUT/peers-setup" bash "$HARNESS/run-peers.sh" >"$OUT/peers-setup/run-peers.log" 2>&1 \
    || { log "run-peers.sh failed:"; tail -20 "$OUT/peers-setup/run-peers.log" >&2; exit 1; }
SERVERS=""
for p in $PEERS ftpnull; do
    [ "$p" = ftpnull ] && [ "$CALIBRATE" != 1 ] && continue
    if grep -q "$p started, pid" "$OUT/peers-setup/run-peers.log" && [ -f "$RUNDIR/$p.mainpid" ]; then
        PID[$p]=$(cat "$RUNDIR/$p.mainpid")
        if kill -0 "${PID[$p]}" 2>/dev/null; then
            SERVERS="$SERVERS $p"
        else
            log "WARNING: $p (pid ${PID[$p]}) is not running"; unset "PID[$p]"
        fi
    elif [ "$p" != ftpnull ]; then
        log "WARNING: $p was not started, see $OUT/peers-setup/run-peers.log"
    fi
done
grep "versions:" "$OUT/peers-setup/run-peers.log" | sed 's/^.*versions: /peer versions: /' >>"$LOADS" || true

# ---------------------------------------------------------------- 3. tovrik
# One Tovrik process per variant, each with its own directory, configuration and port.
#   tovrik          the default settings
#   tovrik-nodelay  the same plus SocketNoNagle=YES (TCP_NODELAY on control and data sockets)
HASH=$($PY -W ignore -c "import crypt;print(crypt.crypt('$FTPPASS','fb'))")   # classic crypt(3)
declare -A EXTRA=([tovrik]="" [tovrik-nodelay]="SocketNoNagle=YES" [tovrik-before]="")
PORT[tovrik-nodelay]=$((TOVRIK_PORT + 1))
PORT[tovrik-before]=$((TOVRIK_PORT + 2))

write_tovrik_ini() {  # name
    local name=$1 dir=$BASE/$1
    mkdir -p "$dir"
    cat >"$dir/TOVRIK.INI" <<EOF
; Written by bench/run-ftp-bench.sh for the loopback benchmark ($name).
[GLOBAL]
Version=2.5.13.0
PortNr=${PORT[$name]}
ListenToIPHomesOnly=YES
Logfile=$dir/tovrik.log
${EXTRA[$name]}

[IP-HOMES]
IP1=127.0.0.1

[USER=** Default **]
TimeOut=45

[USER=$FTPUSER]
Password=$HASH
HomeDir=$ROOT
Access1=$ROOT,RWDLMCPA
RelPaths=YES
EOF
    rm -f "$dir/tovrik.log"
    : >"$dir/tovrik.out"
}

start_tovrik() {  # name
    local name=$1 dir=$BASE/$1 i bin=$TOVRIK_BIN
    [ "$name" = tovrik-before ] && bin=$TOVRIK_BEFORE_BIN
    [ -x "$bin" ] || { log "ERROR: no binary for $name"; return 1; }
    (ulimit -n 20000; exec "$bin" -h "$dir/TOVRIK.INI") >>"$dir/tovrik.out" 2>&1 &
    PID[$name]=$!
    for i in $(seq 1 100); do
        # "FTP Server on-line: ..." when listening on all addresses; with
        # ListenToIPHomesOnly the line is "FTP Server listening on port number N, IP a.b.c.d".
        if grep -qE "FTP Server on-line|FTP Server listening on port" "$dir/tovrik.out" 2>/dev/null \
            && (exec 3<>/dev/tcp/127.0.0.1/${PORT[$name]}) 2>/dev/null; then
            log "$name started, pid ${PID[$name]}, port ${PORT[$name]}"
            return 0
        fi
        kill -0 "${PID[$name]}" 2>/dev/null || break
        sleep 0.1
    done
    log "ERROR: $name did not come on-line; last output:"; tail -20 "$dir/tovrik.out" >&2
    return 1
}

TSERVERS=""
for v in $TOVRIK_VARIANTS; do
    [ -n "${EXTRA[$v]+x}" ] || { log "unknown Tovrik variant $v"; exit 2; }
    write_tovrik_ini "$v"
    start_tovrik "$v"
    TSERVERS="$TSERVERS $v"
done
SERVERS="$TSERVERS $SERVERS"
T_SETUP=$(date +%s)

# ---------------------------------------------------------------- 4. physical limits
if [ "$PHYSICAL" = 1 ]; then
    log "physical limits ($ROUNDS repetitions), load $(load1)"
    timeout 600 $PY "$FTPBENCH" physical --file "$ROOT/big-1g.bin" --repeat "$ROUNDS" \
        --write-dirs "$ROOT/upload,$ROOT/upload-tmpfs" --json-out "$RES" >/dev/null 2>>"$OUT/harness.log" \
        || log "WARNING: physical measurement failed"
fi
T_PHYS=$(date +%s)

# ---------------------------------------------------------------- 5. interleaved rounds
NULL_TESTS=$(echo "$TESTS" | tr ',' '\n' | grep -xE "small|sess_seq|sess_par|idle" | paste -sd, || true)
servers=($SERVERS)
n=${#servers[@]}
for r in $(seq 1 "$ROUNDS"); do
    for k in $(seq 0 $((n - 1))); do
        p=${servers[$(((k + r - 1) % n))]}
        t=$TESTS
        if [ "$p" = ftpnull ]; then t=$NULL_TESTS; [ -n "$t" ] || continue; fi
        if [[ $p == tovrik* ]] && ! kill -0 "${PID[$p]}" 2>/dev/null; then
            log "WARNING: $p is gone (see $BASE/$p/tovrik.out); restarting it"
            echo "round $r: $p was not running before its run; restarted" >>"$LOADS"
            start_tovrik "$p" || continue
        fi
        busy=$(wait_quiet)
        echo "round $r $p: loadavg before $(cut -d' ' -f1-3 /proc/loadavg), CPU busy in the last second ${busy}%" >>"$LOADS"
        log "round $r/$ROUNDS: $p (load $(load1), CPU busy ${busy}%)"
        timeout "$RUN_TIMEOUT" $PY "$FTPBENCH" run --host 127.0.0.1 --port "${PORT[$p]}" \
            --user "$FTPUSER" --password "$FTPPASS" --label "$p" --pid "${PID[$p]}" \
            --tests "$t" --first-run "$r" --sessions "$SESSIONS" --max-small-s "$MAX_SMALL_S" \
            --json-out "$RES" $HARNESS_ARGS \
            >/dev/null 2>>"$OUT/harness.log" || log "WARNING: harness exited non-zero for $p round $r"
        if [[ $p == tovrik* ]] && ! kill -0 "${PID[$p]}" 2>/dev/null; then
            log "WARNING: $p exited during round $r"
            echo "round $r: $p exited during its run" >>"$LOADS"
        fi
    done
done
T_END=$(date +%s)
echo "end: $(date -Is)  loadavg: $(cat /proc/loadavg)" >>"$LOADS"

# ---------------------------------------------------------------- 6. report
$PY "$FTPBENCH" summarize "$RES" >"$OUT/table.txt"
$PY "$FTPBENCH" summarize --markdown "$RES" >"$OUT/table.md"

$PY - "$RES" "$PEERS" "$TOVRIK_VARIANTS" >"$OUT/ratios.md" <<'EOF'
# Ratio Tovrik / best peer, per metric, from the medians over the rounds.  For "higher is
# better" metrics a ratio above 1 means Tovrik is ahead; for "lower is better" metrics a
# ratio below 1 means Tovrik is ahead.
import json, statistics, sys
res, peers, ours = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
vals, errors = {}, []
for line in open(res):
    line = line.strip()
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    if r.get("test") in ("info", "physical"):
        continue
    if r.get("value") is None:
        errors.append(r)
        continue
    vals.setdefault(r["metric"], {}).setdefault(r["label"], []).append(float(r["value"]))
def better(metric):
    """+1: higher is better, -1: lower is better, 0: not a figure of merit."""
    if metric.endswith(("_MBps", "_per_s", "_login_rate")):
        return 1
    if metric.endswith(("_ms", "_us", "_MiB", "_KiB")):
        return -1
    return 0
def f(v):
    return "%.4g" % v
head = ["metric", "better is", "best peer", "best peer median"]
for o in ours:
    head += [o + " median", o + " / best peer"]
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for m, by in vals.items():
    d = better(m)
    if d == 0 or not any(o in by for o in ours):
        continue
    cand = [(statistics.median(v), lb) for lb, v in by.items() if lb in peers]
    if not cand:
        continue
    best, blb = max(cand) if d > 0 else min(cand)
    row = [m, "higher" if d > 0 else "lower", blb, f(best)]
    for o in ours:
        if o in by:
            med = statistics.median(by[o])
            row += [f(med), ("%.3g" % (med / best)) if best else "-"]
        else:
            row += ["-", "-"]
    print("| " + " | ".join(row) + " |")
if errors:
    print()
    print("Failed tests:")
    print()
    for r in errors:
        print("- %s round %s: %s: %s" % (r["label"], r.get("run"), r["test"], r.get("error", "")))
EOF

echo
echo "## Summary (median [min-max] over $ROUNDS interleaved rounds)"
echo
cat "$OUT/table.md"
echo
echo "## Tovrik / best peer"
echo
cat "$OUT/ratios.md"
echo
echo "## Conditions"
echo
cat "$LOADS"
{
    echo "setup (build, peers, fixtures, start): $((T_SETUP - T0)) s"
    echo "physical limits:                       $((T_PHYS - T_SETUP)) s"
    echo "rounds ($ROUNDS x $n servers):              $((T_END - T_PHYS)) s"
    echo "total:                                 $((T_END - T0)) s"
} | tee "$OUT/timing.txt"
for v in $TOVRIK_VARIANTS; do
    cp "$BASE/$v/tovrik.out" "$OUT/$v.out" 2>/dev/null || true
    cp "$BASE/$v/tovrik.log" "$OUT/$v.log" 2>/dev/null || true
done
log "results in $OUT (results.jsonl, table.md, ratios.md, load.txt, timing.txt, harness.log, tovrik*.out/.log)"
