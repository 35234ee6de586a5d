#!/usr/bin/env bash
# idle-sessions.sh -- many idle logged-in sessions held by one Tovrik process: how fast they
# log in, the memory per session and the NOOP latency (one after another, and a burst to
# every session at once), measured with the shared harness's "idle" test.
#
# Usage (as root, so that the descriptor limit can be raised for both sides):
#   bash bench/idle-sessions.sh                       # 10000 sessions, build/tovrik
#   SESSIONS=1000,10000 TOVRIK_BIN=/path/tovrik bash bench/idle-sessions.sh
#
# Environment knobs (defaults in brackets):
#   SESSIONS [10000]   comma list of session counts, one harness run each
#   TOVRIK_BIN [$REPO/build/tovrik]
#   HARNESS [$REPO/../shared/bench]  directory with ftpbench.py
#   PORT [2140]        the server listens on 127.0.0.1 only
#   NOFILE [65536]     descriptor limit set for the server and the client (each session is
#                      one descriptor on both sides); the server raises its soft limit to
#                      the hard one by itself, as it always does at start
#   OUT [/tmp/tovrik-idle-<date>]  results.jsonl, the harness log, the server's output
#
# The server has one account with a home directory of its own; nothing else runs.
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HARNESS="${HARNESS:-$REPO/../shared/bench}"
SESSIONS="${SESSIONS:-10000}"
TOVRIK_BIN="${TOVRIK_BIN:-$REPO/build/tovrik}"
PORT="${PORT:-2140}"
NOFILE="${NOFILE:-65536}"
OUT="${OUT:-/tmp/tovrik-idle-$(date +%Y%m%d-%H%M%S)}"
USER_NAME=idlebench
PASSWORD=idlebench-pass

log() { echo "[idle-sessions $(date +%H:%M:%S)] $*" >&2; }
[ -x "$TOVRIK_BIN" ] || { log "no tovrik binary at $TOVRIK_BIN"; exit 2; }
[ -f "$HARNESS/ftpbench.py" ] || { log "harness not found in $HARNESS"; exit 2; }

# Each session is a descriptor on both sides; the hard limit can only be raised as root.
ulimit -Hn "$NOFILE" 2>/dev/null || log "could not raise the hard descriptor limit above $(ulimit -Hn)"
ulimit -n "$(ulimit -Hn)"
log "descriptor limit: $(ulimit -n)"

mkdir -p "$OUT/home"
HASH=$(python3 -W ignore -c "import crypt;print(crypt.crypt('$PASSWORD','ib'))")
cat >"$OUT/TOVRIK.INI" <<EOF
; Written by bench/idle-sessions.sh.
[GLOBAL]
Version=2.5.13.0
PortNr=$PORT
ListenToIPHomesOnly=YES
Logfile=$OUT/tovrik.log

[IP-HOMES]
IP1=127.0.0.1

[USER=$USER_NAME]
Password=$HASH
HomeDir=$OUT/home
Access1=$OUT/home,RL
RelPaths=YES
EOF

"$TOVRIK_BIN" -h "$OUT/TOVRIK.INI" >"$OUT/tovrik.out" 2>&1 &
PID=$!
trap 'kill "$PID" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    python3 -c "import socket;socket.create_connection(('127.0.0.1',$PORT),1).close()" 2>/dev/null && break
    sleep 0.1
done
log "tovrik pid $PID, port $PORT, its limit: $(grep 'Max open files' /proc/$PID/limits | awk '{print $4}')"

python3 "$HARNESS/ftpbench.py" run --host 127.0.0.1 --port "$PORT" --user "$USER_NAME" \
    --password "$PASSWORD" --label tovrik --pid "$PID" --tests idle --sessions "$SESSIONS" \
    --json-out "$OUT/results.jsonl" >"$OUT/harness.out" 2>"$OUT/harness.log" \
    || log "WARNING: the harness exited non-zero, see $OUT/harness.log"
python3 "$HARNESS/ftpbench.py" summarize --markdown "$OUT/results.jsonl" 2>/dev/null \
    || cat "$OUT/harness.out"
log "results in $OUT"
