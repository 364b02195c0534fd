# Starts and stops the throwaway peers the integration tests talk to.
# Sourced by scripts/test and scripts/demo. Each peer exports the settings
# the tests read (QM_MONGO_PORT, QM_PG_*, QM_SSH_*). A peer that cannot start
# fails its start function: scripts/test then stops rather than run tests
# that would skip themselves.

# A folder made here goes with stop_peers; one given in QM_PEER_DIR stays.
QM_PEER_DIR_MADE=
if [ -z "${QM_PEER_DIR:-}" ]; then
  QM_PEER_DIR=$(mktemp -d /tmp/quillmere-peers.XXXXXX)
  QM_PEER_DIR_MADE=yes
fi
chmod 755 "$QM_PEER_DIR"
QM_PEER_PIDS=()

wait_for_file() {
  local file=$1 tries=${2:-100}
  while [ ! -s "$file" ] && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  [ -s "$file" ]
}

start_mongo_peer() {
  local server=tools/mongoserver/mongoserver.py
  [ -f "$server" ] || { echo "peers: $server is missing" >&2; return 1; }
  local version=${1:-3.0} name=${2:-MONGO}
  local portfile="$QM_PEER_DIR/mongo-$name.port"
  /usr/bin/python3 "$server" --port 0 --port-file "$portfile" --version "$version" \
    --log "$QM_PEER_DIR/mongo-$name.log" "${@:3}" &
  QM_PEER_PIDS+=($!)
  # The server opens its port once its seed is loaded; a large seed may ask
  # for more than the default 30 s (QM_MONGO_START_SECONDS).
  if ! wait_for_file "$portfile" $((${QM_MONGO_START_SECONDS:-30} * 10)); then
    echo "peers: MongoDB test server ($version) did not start" >&2
    cat "$QM_PEER_DIR/mongo-$name.log" >&2 || true
    return 1
  fi
  export "QM_${name}_PORT=$(cat "$portfile")"
  export "QM_${name}_VERSION=$version"
  echo "peers: MongoDB test server $version on port $(cat "$portfile")"
}

start_postgres_peer() {
  local bindir
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$bindir" ] || { echo "peers: no PostgreSQL server installed" >&2; return 1; }
  local data="$QM_PEER_DIR/pgdata" port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  mkdir -p "$data"
  local runas=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$data" "$QM_PEER_DIR"
    runas=(runuser -u postgres --)
  fi
  echo "quillmere" > "$QM_PEER_DIR/pgpass"
  chmod 644 "$QM_PEER_DIR/pgpass"
  "${runas[@]}" "$bindir/initdb" -D "$data" -U quillmere --pwfile="$QM_PEER_DIR/pgpass" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$QM_PEER_DIR/initdb.log" 2>&1 || {
    cat "$QM_PEER_DIR/initdb.log" >&2; return 1; }
  "${runas[@]}" "$bindir/pg_ctl" -D "$data" -l "$QM_PEER_DIR/postgres.log" -w \
    -o "-p $port -k $QM_PEER_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null || {
    cat "$QM_PEER_DIR/postgres.log" >&2; return 1; }
  QM_PG_STOP=("${runas[@]}" "$bindir/pg_ctl" -D "$data" -m immediate stop)
  export QM_PG_HOST=127.0.0.1 QM_PG_PORT=$port QM_PG_USER=quillmere QM_PG_PASSWORD=quillmere QM_PG_DATABASE=postgres
  echo "peers: PostgreSQL on port $port"
}

# A throwaway OpenSSH server for the SSH tunnel tests: a generated host key,
# a local test account with a password, and two loopback ports. The second
# port refuses password logins, for the test of a server that offers none.
# Needs root (sshd checks passwords against the shadow file and switches to
# the account).
start_sshd_peer() {
  [ -x /usr/sbin/sshd ] && command -v ssh-keygen >/dev/null || { echo "peers: sshd is not installed" >&2; return 1; }
  [ "$(id -u)" -eq 0 ] || { echo "peers: the test sshd needs root" >&2; return 1; }
  local dir="$QM_PEER_DIR/sshd" user=qmssh password=qm-ssh-secret port keyonly_port
  mkdir -p "$dir" /run/sshd
  chmod 700 "$dir"
  ssh-keygen -q -t ed25519 -N '' -C quillmere-test -f "$dir/host_ed25519" <<<y >/dev/null 2>&1 || return 1
  if ! id "$user" >/dev/null 2>&1; then
    useradd -m -s /bin/bash "$user" || return 1
  fi
  echo "$user:$password" | chpasswd || return 1
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  keyonly_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  cat >"$dir/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
Port $keyonly_port
HostKey $dir/host_ed25519
PidFile $dir/sshd.pid
AuthorizedKeysFile none
PasswordAuthentication yes
PermitEmptyPasswords no
KbdInteractiveAuthentication no
UsePAM no
PermitRootLogin no
AllowUsers $user
AllowTcpForwarding yes
X11Forwarding no
PrintMotd no
Match LocalPort $keyonly_port
  PasswordAuthentication no
CONF
  /usr/sbin/sshd -t -f "$dir/sshd_config" || return 1
  /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log" &
  QM_PEER_PIDS+=($!)
  if ! wait_for_file "$dir/sshd.pid" 100; then
    echo "peers: sshd did not start" >&2
    cat "$dir/sshd.log" >&2 || true
    return 1
  fi
  export QM_SSH_HOST=127.0.0.1 QM_SSH_PORT=$port QM_SSH_USER=$user QM_SSH_PASSWORD=$password
  export QM_SSH_KEYONLY_PORT=$keyonly_port QM_SSH_HOST_KEY="$dir/host_ed25519.pub"
  echo "peers: sshd on port $port (password logins) and $keyonly_port (none)"
}

# The system's cron daemon, for the scheduled-task tests: it runs the jobs
# of every user's crontab (the tests use the crontab of the user running
# them and give it back as it was). Needs root; fails when a cron daemon is
# already running, since a second one would run each job twice.
start_cron_peer() {
  local daemon=${QM_CRON_DAEMON:-/usr/sbin/cron}
  [ -x "$daemon" ] && command -v crontab >/dev/null || { echo "peers: cron is not installed" >&2; return 1; }
  [ "$(id -u)" -eq 0 ] || { echo "peers: the test cron daemon needs root" >&2; return 1; }
  "$daemon" -f -L 1 >"$QM_PEER_DIR/cron.log" 2>&1 &
  local pid=$! tries=50
  QM_PEER_PIDS+=($pid)
  # Started once its pid file names it; ended early when it could not.
  while [ "$tries" -gt 0 ]; do
    kill -0 "$pid" 2>/dev/null || break
    [ "$(cat /run/crond.pid 2>/dev/null)" = "$pid" ] && break
    sleep 0.1; tries=$((tries - 1))
  done
  if ! kill -0 "$pid" 2>/dev/null || [ "$(cat /run/crond.pid 2>/dev/null)" != "$pid" ]; then
    echo "peers: cron did not start" >&2
    cat "$QM_PEER_DIR/cron.log" >&2 || true
    return 1
  fi
  export QM_CRON_PID=$pid
  echo "peers: cron daemon (pid $pid)"
}

stop_peers() {
  local pid
  for pid in "${QM_PEER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${QM_PG_STOP+x}" ]; then "${QM_PG_STOP[@]}" >/dev/null 2>&1 || true; fi
  wait 2>/dev/null || true
  if [ -n "$QM_PEER_DIR_MADE" ]; then rm -rf "$QM_PEER_DIR"; fi
}
