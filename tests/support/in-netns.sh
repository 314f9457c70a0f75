#!/usr/bin/env bash
# Runs a command in a private network namespace with only a loopback of its own, so that
# the fixed portal port of the default deployment (47800) is free for a portal the test
# starts itself, and nothing the test starts can reach a server of anyone else.
# X servers started inside get a socket folder of their own (/tmp/.X11-unix on a private
# mount): their abstract sockets live in the namespace, and WebKit's sandboxed web
# processes reach the server through its socket file, which must be this server's whatever
# runs outside.
#
#   in-netns.sh cmd...
#
# As root the namespace is made directly; otherwise inside a user namespace (which needs
# unprivileged user namespaces). Exit status 77 (a skip) when neither is possible.
# Listing the tests of a program (--gtest_list_tests) needs no namespace.
set -euo pipefail
[[ $# -gt 0 ]] || { echo "in-netns.sh: no command" >&2; exit 2; }
for arg in "$@"; do
  [[ "$arg" == --gtest_list_tests ]] && exec "$@"
done
if [[ $(id -u) -eq 0 ]]; then
  unshare=(unshare --net --mount)
else
  unshare=(unshare --map-root-user --net --mount)
fi
if ! "${unshare[@]}" true 2>/dev/null; then
  echo "in-netns.sh: cannot make a private network namespace (${unshare[*]})" >&2
  exit 77
fi
mkdir -p /tmp/.X11-unix 2>/dev/null || true
exec "${unshare[@]}" sh -c 'ip link set lo up &&
  mount -t tmpfs -o mode=1777 in-netns /tmp/.X11-unix && exec "$@"' in-netns "$@"
