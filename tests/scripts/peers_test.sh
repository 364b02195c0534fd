#!/usr/bin/env bash
# A peer that cannot start must fail its start function, so that scripts/test
# stops instead of running tests that would skip themselves.
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
QM_PEER_DIR="$work/peers"
mkdir -p "$QM_PEER_DIR"
# shellcheck source=/dev/null
source "$source_dir/scripts/peers.sh"

failures=0
expect_failure() {
  local what=$1; shift
  if "$@" >/dev/null 2>&1; then
    echo "FAILED: $what reported success"
    failures=$((failures + 1))
  fi
}

# No server script here at all.
expect_failure "start_mongo_peer without the server" start_mongo_peer 3.0 MONGO
# A server that dies before it opens its port.
mkdir -p tools/mongoserver
printf 'import sys\nsys.exit(3)\n' >tools/mongoserver/mongoserver.py
QM_MONGO_START_SECONDS=2 expect_failure "start_mongo_peer with a dying server" start_mongo_peer 3.0 MONGO
# A cron daemon that is not there.
QM_CRON_DAEMON="$work/no-cron" expect_failure "start_cron_peer without the daemon" start_cron_peer
# A cron daemon that ends at once.
printf '#!/bin/sh\nexit 1\n' >"$work/dying-cron"
chmod +x "$work/dying-cron"
QM_CRON_DAEMON="$work/dying-cron" expect_failure "start_cron_peer with a dying daemon" start_cron_peer
stop_peers
exit $((failures > 0))
