#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the back end's tests, from Debian's postgresql package:
#   scripts/postgres-cluster.sh start URL_FILE   # initdb in a temporary folder, start it on a Unix
#                                                # socket there (no TCP port), write its URL
#   scripts/postgres-cluster.sh stop URL_FILE    # stop it and remove the folder
# initdb refuses to run as root, so as root the cluster runs as the "postgres" user the package
# creates. The cluster's superuser is "star" (trust on the socket, which only its owner and root
# can reach).
set -euo pipefail
action=$1
url_file=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "postgres-cluster: no PostgreSQL server (apt-get install postgresql)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
  start)
    if [ -f "$url_file.dir" ] && [ -d "$(cat "$url_file.dir")" ]; then "$0" stop "$url_file" || true; fi
    dir=$(mktemp -d /tmp/star-pg.XXXXXX)
    chmod 700 "$dir"
    [ "$(id -u)" = 0 ] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U star --auth=trust --encoding=UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses= -c max_connections=500 -c shared_buffers=64MB" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    echo "$dir" > "$url_file.dir"
    echo "postgresql:///postgres?host=$dir&user=star" > "$url_file"
    echo "PostgreSQL cluster in $dir"
    ;;
  stop)
    [ -f "$url_file.dir" ] || exit 0
    dir=$(cat "$url_file.dir")
    if [ -d "$dir/data" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
    rm -rf "$dir" "$url_file" "$url_file.dir"
    ;;
  restart)
    dir=$(cat "$url_file.dir")
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -m immediate restart >/dev/null
    ;;
  *)
    echo "usage: $0 start|stop|restart URL_FILE" >&2
    exit 2
    ;;
esac
