#!/usr/bin/env bash
# End-to-end copy benchmark: one MongoDB test server holding N generated
# orders (default 200,000) and one PostgreSQL cluster, then, in the same run
# and QM_BENCH_RUNS times (default 3):
#   - a pymongo-only read of the collection (what the source costs alone),
#   - the quillmere command line copying the collection into a table,
#   - plain Python scripts (pymongo + psycopg2) doing the same copy into
#     identical tables, committing every 1000 rows as well: executemany,
#     execute_values with pages of 1000 rows, and COPY FROM STDIN per page.
# The tables are compared row for row after each run; the script prints the
# rows per second of each and quillmere's ratio to each.
#
# Usage: bench/e2e_copy.sh [DOCS]     (or QM_BENCH_DOCS=N; QM_BUILD_DIR, default build;
#        QM_BENCH_RUNS, default 3; QM_BENCH_QUILLMERE, a quillmere already built;
#        QM_BENCH_PRE_ENCODED=1: the test server encodes the documents once at
#        start and serves those bytes, so that its own encoding does not set
#        the pace of every reader)
# This is a measurement, not a test: the numbers depend on the machine and
# on whatever else runs on it.
set -euo pipefail
cd "$(dirname "$0")/.."

docs=${1:-${QM_BENCH_DOCS:-200000}}
build_dir=${QM_BUILD_DIR:-build}
py=/usr/bin/python3  # Debian's interpreter, which has pymongo, mongomock and psycopg2

# QM_BENCH_QUILLMERE names a quillmere already built (nothing is installed
# or built then).
if [ -n "${QM_BENCH_QUILLMERE:-}" ]; then
  quillmere=$QM_BENCH_QUILLMERE
else
  scripts/bootstrap
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j2 --target quillmere
  quillmere=$(cd "$build_dir" && pwd)/quillmere
fi

# The two tables and the cluster are a few hundred MB; stop_peers removes
# them unless QM_PEER_DIR was given, to be looked at afterwards.
source scripts/peers.sh
trap stop_peers EXIT
# The test server reads its whole seed before it opens its port; a few
# hundred thousand documents on a busy machine take longer than the usual
# wait.
export QM_MONGO_START_SECONDS=600
work="$QM_PEER_DIR/bench"
mkdir -p "$work"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }'; }

echo "== Generating $docs orders"
t0=$(now)
"$py" bench/e2e_make_docs.py "$docs" > "$work/seed.json"
echo "   ($(elapsed "$t0" "$(now)") s)"
echo "== Starting the MongoDB test server seeded with them (once; not part of any measurement)"
t0=$(now)
source_args=(--seed "$work/seed.json")
if [ "${QM_BENCH_PRE_ENCODED:-0}" = 1 ]; then
  source_args+=(--pre-encode)
  echo "   (the server serves pre-encoded documents)"
fi
start_mongo_peer 8.0 MONGO "${source_args[@]}"
echo "   ($(elapsed "$t0" "$(now)") s)"
start_postgres_peer
psql_target() {
  PGPASSWORD="$QM_PG_PASSWORD" psql -X -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" \
    -U "$QM_PG_USER" "$QM_PG_DATABASE" "$@"
}

tables="orders_qm orders_py orders_values orders_copy"
for table in $tables; do
  psql_target -c "create table $table (order_no integer primary key, customer text, amount numeric(12,2),
                  created timestamp, items text, status varchar(20))"
done

cat > "$work/copy.uld" <<INI
[SourceDB]
Host=127.0.0.1
Port=$QM_MONGO_PORT
Database=shop
[TargetDB]
DBType=Postgres
Server=$QM_PG_HOST
Port=$QM_PG_PORT
Database=$QM_PG_DATABASE
Username=$QM_PG_USER
Password=$QM_PG_PASSWORD
[Convert]
ConvertType=MongoCollectionToTable
SourceType=MongoCollection
DestType=Table
MapColumns=1
Columns=1|2|3|4|5|6
SelectedColumnNames=orderNo|customer|amount|created|items|status
SourceCollection=orders
IncludeMongoID=0
DestSchema=public
DestTable=orders_qm
LoadType=0
DestFields=order_no;;;|customer;;;|amount;;;|created;;auto detect;|items;;;|status;;;
LoadRowsType=All
ErrorsToAllow=10
INI

runs=${QM_BENCH_RUNS:-3}
declare -A seconds
python_copy() { # method table
  "$py" bench/e2e_copy_pymongo.py copy --port "$QM_MONGO_PORT" --table "$2" --method "$1" | tail -1
}

echo "== Load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  echo "== Run $run of $runs"
  for table in $tables; do psql_target -c "truncate $table"; done

  t0=$(now)
  read_rows=$("$py" bench/e2e_copy_pymongo.py read --port "$QM_MONGO_PORT" | tail -1)
  seconds[read,$run]=$(elapsed "$t0" "$(now)")

  t0=$(now)
  status=0
  "$quillmere" "session=$work/copy.uld" "logfile=$work/copy.log" || status=$?
  seconds[qm,$run]=$(elapsed "$t0" "$(now)")
  grep -E "records    Elapsed|Total |rror" "$work/copy.log" || true
  if [ "$status" -ne 0 ]; then
    echo "quillmere exited with $status; its log:" >&2
    cat "$work/copy.log" >&2
    exit 1
  fi

  t0=$(now); py_rows=$(python_copy executemany orders_py); seconds[many,$run]=$(elapsed "$t0" "$(now)")
  t0=$(now); values_rows=$(python_copy values orders_values); seconds[values,$run]=$(elapsed "$t0" "$(now)")
  t0=$(now); copy_rows=$(python_copy copy orders_copy); seconds[copy,$run]=$(elapsed "$t0" "$(now)")
  echo "   load average now: $(cut -d' ' -f1-3 /proc/loadavg)"

  # The same rows in every table, or the comparison means nothing. JSON
  # texts are compared as jsonb so that spacing and key quoting do not count.
  summary() {
    psql_target -At -F ' ' -c "select count(*), coalesce(sum(amount), 0) from $1"
  }
  qm_sum=$(summary orders_qm)
  for other in orders_py orders_values orders_copy; do
    other_sum=$(summary "$other")
    differing=$(psql_target -At -c "
      with q as (select order_no, customer::jsonb c, amount, created, items::jsonb i, status from orders_qm),
           p as (select order_no, customer::jsonb c, amount, created, items::jsonb i, status from $other)
      select (select count(*) from (select * from q except all select * from p) a)
           + (select count(*) from (select * from p except all select * from q) b)")
    if [ "${qm_sum%% *}" != "$docs" ] || [ "$qm_sum" != "$other_sum" ] || [ "$differing" != 0 ]; then
      echo "e2e_copy: orders_qm ($qm_sum) and $other ($other_sum, $differing rows differing) do not hold the" \
           "same $docs rows; no comparison" >&2
      psql_target -c "select * from orders_qm order by order_no limit 2" -c "select * from $other order by order_no limit 2" >&2
      exit 1
    fi
  done
  for rows in "$read_rows" "$py_rows" "$values_rows" "$copy_rows"; do
    [ "$rows" = "$docs" ] || { echo "e2e_copy: a Python run handled $rows rows, not $docs" >&2; exit 1; }
  done
done
echo "== Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== End-to-end copy of $docs documents, MongoDB test server 8.0 -> PostgreSQL, $runs runs"
declare -A labels=([read]="source read only (pymongo)" [qm]="quillmere" [many]="pymongo + psycopg2 executemany"
        [values]="pymongo + psycopg2 execute_values" [copy]="pymongo + COPY FROM STDIN")
for key in read qm many values copy; do
  line=$(printf "%-34s" "${labels[$key]}")
  for run in $(seq 1 "$runs"); do
    line+=$(printf "  %8s s %7s rows/s" "${seconds[$key,$run]}" "$(rate "$docs" "${seconds[$key,$run]}")")
  done
  echo "$line"
done
for key in read many values copy; do
  line=$(printf "%-34s" "ratio quillmere / ${key}")
  for run in $(seq 1 "$runs"); do
    line+=$(printf "  %24s" "$(awk -v q="${seconds[qm,$run]}" -v o="${seconds[$key,$run]}" 'BEGIN { printf "%.2f", (q > 0 ? o / q : 0) }')")
  done
  echo "$line"
done
