#!/usr/bin/env bash
# End-to-end copy benchmark: one MongoDB test server holding N generated
# orders (default 200,000) and one PostgreSQL cluster, then, in the same run,
#   - a pymongo-only read of the collection (what the source costs alone),
#   - the quillmere command line copying the collection into a table,
#   - a plain Python script (pymongo + psycopg2 executemany) doing the same
#     copy into an identical table, committing every 1000 rows as well.
# Both tables are compared row for row afterwards; the script prints the
# rows per second of each run and the ratio quillmere / Python.
#
# Usage: bench/e2e_copy.sh [DOCS]     (or QM_BENCH_DOCS=N; QM_BUILD_DIR, default build)
# This is a measurement, not a test: the numbers depend on the machine and
# on whatever else runs on it.
set -euo pipefail
cd "$(dirname "$0")/.."

docs=${1:-${QM_BENCH_DOCS:-200000}}
build_dir=${QM_BUILD_DIR:-build}
py=/usr/bin/python3  # Debian's interpreter, which has pymongo, mongomock and psycopg2

scripts/bootstrap
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j2 --target quillmere
quillmere=$(cd "$build_dir" && pwd)/quillmere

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
start_mongo_peer 8.0 MONGO --seed "$work/seed.json"
echo "   ($(elapsed "$t0" "$(now)") s)"
start_postgres_peer
psql_target() {
  PGPASSWORD="$QM_PG_PASSWORD" psql -X -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" \
    -U "$QM_PG_USER" "$QM_PG_DATABASE" "$@"
}

for table in orders_qm orders_py; do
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

echo "== Load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== Source read only: pymongo iterates the collection"
t0=$(now)
read_rows=$("$py" bench/e2e_copy_pymongo.py read --port "$QM_MONGO_PORT" | tail -1)
read_s=$(elapsed "$t0" "$(now)")

echo "== Quillmere: $quillmere session=$work/copy.uld"
t0=$(now)
status=0
"$quillmere" "session=$work/copy.uld" "logfile=$work/copy.log" || status=$?
qm_s=$(elapsed "$t0" "$(now)")
grep -E "records    Elapsed|Total |rror" "$work/copy.log" || true
if [ "$status" -ne 0 ]; then
  echo "quillmere exited with $status; its log:" >&2
  cat "$work/copy.log" >&2
  exit 1
fi

echo "== Python: pymongo + psycopg2 executemany"
t0=$(now)
py_rows=$("$py" bench/e2e_copy_pymongo.py copy --port "$QM_MONGO_PORT" --table orders_py | tail -1)
py_s=$(elapsed "$t0" "$(now)")

echo "== Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# The same rows on both sides, or the comparison means nothing. JSON texts are
# compared as jsonb so that spacing and key quoting do not count.
summary() {
  psql_target -At -F ' ' -c "select count(*), coalesce(sum(amount), 0) from $1"
}
qm_sum=$(summary orders_qm)
py_sum=$(summary orders_py)
differing=$(psql_target -At -c "
  with q as (select order_no, customer::jsonb c, amount, created, items::jsonb i, status from orders_qm),
       p as (select order_no, customer::jsonb c, amount, created, items::jsonb i, status from orders_py)
  select (select count(*) from (select * from q except all select * from p) a)
       + (select count(*) from (select * from p except all select * from q) b)")
echo "== Check: orders_qm rows/sum(amount) $qm_sum, orders_py $py_sum, rows differing $differing"
qm_rows=${qm_sum%% *}
if [ "$qm_rows" != "$docs" ] || [ "$qm_sum" != "$py_sum" ] || [ "$differing" != 0 ] || [ "$read_rows" != "$docs" ] \
   || [ "$py_rows" != "$docs" ]; then
  echo "e2e_copy: the runs did not copy the same $docs rows; no comparison" >&2
  psql_target -c "select * from orders_qm order by order_no limit 2" -c "select * from orders_py order by order_no limit 2" >&2
  exit 1
fi

echo
echo "== End-to-end copy of $docs documents, MongoDB test server 8.0 -> PostgreSQL"
printf "%-34s %10s s  %10s rows/s\n" "source read only (pymongo)" "$read_s" "$(rate "$docs" "$read_s")"
printf "%-34s %10s s  %10s rows/s\n" "quillmere" "$qm_s" "$(rate "$docs" "$qm_s")"
printf "%-34s %10s s  %10s rows/s\n" "python (pymongo + psycopg2)" "$py_s" "$(rate "$docs" "$py_s")"
printf "%-34s %10s\n" "ratio quillmere / python (rows/s)" \
  "$(awk -v q="$qm_s" -v p="$py_s" 'BEGIN { printf "%.2f", (q > 0 ? p / q : 0) }')"
