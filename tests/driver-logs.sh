#!/usr/bin/env bash
# psqlODBC's log files in the temporary folder: `before FILE` notes those there now, `after FILE`
# fails when the suite left any that were not there before.
set -euo pipefail
list() { find /tmp -maxdepth 1 -name 'psqlodbc_*.log' 2>/dev/null | sort; }
case "${1:?before or after}" in
before) list > "${2:?file}" ;;
after)
  new=$(comm -13 "${2:?file}" <(list))
  if [ -n "$new" ]; then
    echo "the suite left psqlODBC log files:" >&2
    echo "$new" >&2
    exit 1
  fi
  ;;
esac
