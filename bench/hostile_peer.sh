#!/usr/bin/env bash
# The command line against a MongoDB server that answers the handshake and
# then sends random bytes instead of replies (tools/mongoserver --hostile
# random-bytes). Two runs: the bytes come at the first request after the
# handshake (the logon's ping), and at the first request for rows (the
# collection's count and find, after a normal logon on both sides). Each
# run must end, well within its time-outs, with the reason in its log, and
# its peak memory must not grow with the bytes the server pours in.
#
# Usage: bench/hostile_peer.sh        (QM_BUILD_DIR, default build;
#        QM_HOSTILE_RUNS runs of each, default 20)
# A check to run by hand, not a timed test: it prints the slowest run's
# seconds, the highest peak memory (maximum resident set) and how often each
# error (numbers masked) ended a run.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${QM_BUILD_DIR:-build}
connect_ms=${QM_HOSTILE_CONNECT_MS:-2000}
socket_ms=${QM_HOSTILE_SOCKET_MS:-5000}
runs=${QM_HOSTILE_RUNS:-20}

scripts/bootstrap >/dev/null
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j2 --target quillmere
quillmere=$(cd "$build_dir" && pwd)/quillmere

source scripts/peers.sh
trap stop_peers EXIT
start_postgres_peer
work="$QM_PEER_DIR/hostile"
mkdir -p "$work"
echo '{"shop": {"orders": [{"orderNo": 1}, {"orderNo": 2}]}}' > "$work/seed.json"
PGPASSWORD="$QM_PG_PASSWORD" psql -X -q -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" "$QM_PG_DATABASE" \
  -c "create table hostile_orders (order_no integer)"

run() {
  local name=$1 commands=$2 i
  start_mongo_peer 6.0 "HOSTILE_$name" --seed "$work/seed.json" --hostile random-bytes --hostile-commands "$commands" \
    >/dev/null
  local port_var="QM_HOSTILE_${name}_PORT"
  cat > "$work/$name.uld" <<INI
[SourceDB]
Host=127.0.0.1
Port=${!port_var}
Database=shop
ConnectTimeoutMS=$connect_ms
SocketTimeoutMS=$socket_ms
[TargetDB]
DBType=Postgres
Server=$QM_PG_HOST
Port=$QM_PG_PORT
Database=$QM_PG_DATABASE
Username=$QM_PG_USER
Password=$QM_PG_PASSWORD
[Convert]
ConvertType=MongoCollectionToTable
SourceCollection=orders
MapColumns=1
Columns=1
SelectedColumnNames=orderNo
DestSchema=public
DestTable=hostile_orders
LoadType=0
DestFields=order_no;;;
INI
  # The bytes differ from run to run: a few runs read a header whose length
  # is plausible and so take in up to a whole message of noise.
  local slowest=0 peak=0 t0 t1 seconds rss status
  : > "$work/$name.errors"
  for ((i = 1; i <= runs; i++)); do
    rm -f "$work/$name.log"
    t0=$(date +%s.%N)
    # The run is meant to fail: its exit code goes with its error below.
    status=0
    QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$work/$name.rss" \
      "$quillmere" "session=$work/$name.uld" "logfile=$work/$name.log" >/dev/null 2>&1 || status=$?
    t1=$(date +%s.%N)
    seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}')
    rss=$(tail -1 "$work/$name.rss")
    slowest=$(awk -v a="$slowest" -v b="$seconds" 'BEGIN{print (b > a ? b : a)}')
    [ "$rss" -gt "$peak" ] && peak=$rss
    { grep -E '\[error\]' "$work/$name.log" || echo "(no error in the log)"; } |
      sed -E 's/^\[[^]]*\] //; s/[0-9-]{4,}/N/g; s/^/exit '"$status"': /' >> "$work/$name.errors"
  done
  printf '%-24s %3d runs   slowest %6.2f s   peak %6d KB\n' "random bytes at $name" "$runs" "$slowest" "$peak"
  sort "$work/$name.errors" | uniq -c | sort -rn | sed 's/^/    /' | cut -c1-160
}

echo "== quillmere against a server sending random bytes (time-outs: connect ${connect_ms} ms, read ${socket_ms} ms)"
run LOGON after-handshake
run ROWS count,find,aggregate
