#!/usr/bin/env bash
# Regenerates the pictures of the user guide (docs/images/) from the real
# windows: builds qm_screenshots, starts a MongoDB test server seeded with the
# demo shop and a throwaway PostgreSQL with a few tables, and renders every
# window and dialog offscreen. Run it again whenever a window changes.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${QM_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qm_screenshots

source scripts/peers.sh
trap stop_peers EXIT
/usr/bin/python3 tools/demo/make_orders.py 200 > "$QM_PEER_DIR/seed.json"
start_mongo_peer 6.0 MONGO --seed "$QM_PEER_DIR/seed.json"
start_postgres_peer
PGPASSWORD="$QM_PG_PASSWORD" psql -X -q -v ON_ERROR_STOP=1 -h "$QM_PG_HOST" -p "$QM_PG_PORT" -U "$QM_PG_USER" \
  "$QM_PG_DATABASE" <<'SQL'
create schema shop;
create table shop.orders (order_no integer primary key, customer text, amount numeric(12,2), created timestamp);
create table shop.returns (order_no integer, reason text, returned date);
create table shop.customers (name text primary key, city text);
create view shop.open_orders as select * from shop.orders where amount > 0;
insert into shop.orders
  select g, (array['Léa Müller', 'Tomás Ortega', 'Ann Lee', 'Piotr Nowak'])[1 + g % 4], round((g * 37.5) % 900, 2),
         timestamp '2025-03-01 09:00' + g * interval '7 hours'
    from generate_series(1001, 1060) g;
insert into shop.returns select order_no, null, date '2025-04-01' from shop.orders where order_no % 9 = 0;
SQL
QT_QPA_PLATFORM=offscreen "$build/qm_screenshots" docs/images
