#!/usr/bin/env bash
# A headless tour of the client, as a player would take it, on the current X display
# (run.sh puts it on a private Xvfb with a window manager and a tray), against the portal
# the client's deployment points at:
#   1. the login window shows the portal's login page;
#   2. the page's "进入游戏" button opens the game window;
#   3. the game window's close button leads back to the login window;
#   4. the login window's close button asks the quit question, OK ends the client.
# A screenshot of the screen is written for each step into SHOT_DIR. Exit status 0 when
# the whole tour completed.
#
#   scripts/tour.sh CLIENT SHOT_DIR
set -uo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 CLIENT SHOT_DIR" >&2; exit 2; }
client=$1 shots=$2
mkdir -p "$shots"
export WEBKIT_DISABLE_DMABUF_RENDERER=1

client_pid=""
fail() {
  echo "tour: $*" >&2
  [[ -n "$client_pid" ]] && kill "$client_pid" 2>/dev/null
  exit 1
}
step() { echo "tour: $*" >&2; }

# until SECONDS CMD...: runs CMD every 0.2 s until it succeeds.
until_ok() {
  local deadline=$((SECONDS + $1)); shift
  while ((SECONDS < deadline)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}
shot() { import -window root "$shots/$1.png" 2>/dev/null && step "screenshot $shots/$1.png"; }
# The visible window of the client titled by the regular expression $1.
# The tray icon's small window carries the client title too and is passed over.
window_of() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$client_pid" --name "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    ((WIDTH > 64 && HEIGHT > 64)) && { echo "$id"; return 0; }
  done
  return 1
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
# The screen pixel at (x, y) as "r g b".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# True when the pixel at (x, y) is the login page's gold frame line (201, 162, 74).
gold_at() {
  read -r r g b <<<"$(pixel "$1" "$2")"
  [[ -n "${r:-}" ]] && (( ${r#-} > 0 )) &&
    (( (r > 201 ? r - 201 : 201 - r) + (g > 162 ? g - 162 : 162 - g) + (b > 74 ? b - 74 : 74 - b) < 60 ))
}
login_page_shown() {
  local id; id=$(window_of '^Ardentia$'); [[ -n "$id" ]] || return 1
  geometry "$id"; gold_at $((X + 435)) $((Y + 205 + 185))
}
game_shown() { [[ -n "$(window_of '^BrightfoldArdentia Ver ')" ]]; }
login_shown() { [[ -n "$(window_of '^Ardentia$')" ]]; }

"$client" &
client_pid=$!

step "1. the login window with the portal's page"
until_ok 60 login_page_shown || fail "the login page did not show"
sleep 1
shot 01-login

step "2. the page's button opens the game"
id=$(window_of '^Ardentia$'); geometry "$id"
# The gold button in the page's right-hand panel: the first run of 20 gold rows.
column_x=$((X + 435 + 535)) top=$((Y + 205))
enter_y=$(import -window root -crop "1x370+$column_x+$top" -depth 8 txt:- 2>/dev/null |
  sed -n 's/^[0-9]*,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
  awk 'BEGIN { start = -1 }
       { gold = ($2 > 150 && $3 > 100 && $4 < 110 && $2 > $4 + 80) }
       gold { if (start < 0 || $1 != last + 1) start = $1; last = $1; next }
       { if (start >= 0 && last - start >= 20) { print int((start + last) / 2); exit } start = -1 }')
[[ -n "$enter_y" ]] || fail "the page's enter button was not found"
xdotool mousemove "$column_x" $((top + enter_y)) click 1
until_ok 30 game_shown || fail "the game window did not open"
sleep 4
shot 02-game

step "3. closing the game leads back to the login window"
game=$(window_of '^BrightfoldArdentia Ver '); geometry "$game"
xdotool mousemove $((X + WIDTH - 15)) $((Y + 11)) click 1
until_ok 30 login_page_shown || fail "the login window did not come back"
game_gone() { ! xdotool search --all --pid "$client_pid" --name '^BrightfoldArdentia Ver ' 2>/dev/null |
  while read -r w; do eval "$(xdotool getwindowgeometry --shell "$w")"; ((WIDTH > 64)) && echo "$w"; done | grep -q .; }
until_ok 10 game_gone || fail "the game window was not deleted"
sleep 1
shot 03-back-to-login

step "4. the quit question; OK ends the client"
id=$(window_of '^Ardentia$'); geometry "$id"
xdotool mousemove $((X + 1077 + 24)) $((Y + 165 + 20)) click 1
until_ok 15 game_shown || fail "the quit question did not show"
sleep 0.5
shot 04-quit-question
# The window manager may still be placing the question: wait until it stays put.
dialog=$(window_of '^BrightfoldArdentia Ver ')
settled() { local a b; a=$(xdotool getwindowgeometry "$dialog"); sleep 0.4
  b=$(xdotool getwindowgeometry "$dialog"); [[ "$a" == "$b" ]]; }
until_ok 10 settled
geometry "$dialog"
xdotool mousemove $((X + WIDTH - 40)) $((Y + HEIGHT - 22)) click 1
# The client has 15 s to end; a watchdog ends it otherwise, which fails the tour.
( sleep 15; kill "$client_pid" 2>/dev/null ) &
watchdog=$!
wait "$client_pid"; status=$?
kill "$watchdog" 2>/dev/null; wait "$watchdog" 2>/dev/null
client_pid=""
[[ $status -eq 0 ]] || fail "the client exited with status $status"
step "done: the tour completed; screenshots in $shots"
exit 0
