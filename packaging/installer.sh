# The per-user installer's program. installer-tool puts it behind the installer's first
# lines, which set: product, version, app_id, payload_offset, payload_size, payload_sha256
# and libraries ("<soname> <Debian package>" lines). The payload, a gzip tar of the client
# as `cmake --install` lays it out (bin/, share/), follows the last line of this script.
#
# Installs without root, for the user running it:
#   $XDG_DATA_HOME/Velmora/<product>/program/<product>    the client
#   $XDG_DATA_HOME/Velmora/<product>/program/installed    what was installed (manifest)
#   $XDG_DATA_HOME/applications/<app_id>.desktop          its menu entry
#   $XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/<app_id>.png  its icons
# Every file is put in place by a rename, so an interruption at any instant leaves either
# the old or the new file. Started by the client's update (ARDENTIA_UPDATE_PID set to the
# client's process id) it waits for that client to end and starts the new one.
set -u
umask 022
LC_ALL=C
export LC_ALL

me="$product installer"
say() { printf '%s\n' "$*"; }
warn() { printf '%s: %s\n' "$me" "$*" >&2; }
fail() { warn "$*"; exit 1; }

usage() {
  cat <<EOF
Usage: $0 [--allow-downgrade]
       $0 --uninstall [--purge]
       $0 --help | --version

Installs $product $version for the current user, without root:
  the client      \$XDG_DATA_HOME/Velmora/$product/program/$product
  its menu entry  \$XDG_DATA_HOME/applications/$app_id.desktop
  its icons       \$XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/$app_id.png
(\$XDG_DATA_HOME is ~/.local/share unless set.) An installed client is replaced in one
step; an older version than the installed one is refused unless --allow-downgrade is
given. Nothing changes when a library the client needs is missing: the installer names
the packages to install first.

  --uninstall        remove what this installer (or any version of it) installed;
                     the player's settings, cookies and cache stay
  --purge            with --uninstall: remove those too
  --allow-downgrade  install over a newer installed version
EOF
}

mode=install
allow_downgrade=0
purge=0
for arg in "$@"; do
  case $arg in
    --uninstall) mode=uninstall ;;
    --purge) purge=1 ;;
    --allow-downgrade) allow_downgrade=1 ;;
    --help) usage; exit 0 ;;
    --version) say "$product $version"; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
if [ "$purge" -eq 1 ] && [ "$mode" != uninstall ]; then usage >&2; exit 2; fi

# An XDG base folder: the variable when it holds an absolute path, else the default.
xdg_dir() {
  case ${1:-} in
    /*) printf '%s' "$1" ;;
    *) printf '%s' "$2" ;;
  esac
}
[ -n "${HOME:-}" ] || fail "HOME is not set"
data_home=$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share")
config_home=$(xdg_dir "${XDG_CONFIG_HOME:-}" "$HOME/.config")
cache_home=$(xdg_dir "${XDG_CACHE_HOME:-}" "$HOME/.cache")
nl='
'
tab=$(printf '\t')
case "$data_home$config_home$cache_home" in
  *"$nl"* | *"$tab"*) fail "folder names with line breaks or tabs are not supported" ;;
esac

client_home="$data_home/Velmora/$product"
program_dir="$client_home/program"
manifest="$program_dir/installed"
client="$program_dir/$product"
entry="$data_home/applications/$app_id.desktop"
icon_theme="$data_home/icons/hicolor"

tmp=""
cleanup() { [ -z "$tmp" ] || rm -rf "$tmp"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
tmp=$(mktemp -d "${TMPDIR:-/tmp}/$product-installer.XXXXXX") ||
  fail "cannot make a temporary folder"

# The leading integer of a version with its dots removed, the rule the client compares
# versions by ("1.0.0.2" is 1002).
version_number() {
  printf '%s' "$1" | tr -d . | sed 's/^\([0-9]*\).*/\1/; s/^0*//; s/^$/0/'
}
# newer A B: true when version A is newer than version B (numbers of any length).
newer() {
  a=$(version_number "$1")
  b=$(version_number "$2")
  [ "${#a}" -ne "${#b}" ] && { [ "${#a}" -gt "${#b}" ]; return; }
  expr "x$a" \> "x$b" >/dev/null
}

# One installer at a time for this user: a lock on the program folder.
lock_program_dir() {
  command -v flock >/dev/null 2>&1 || return 0
  exec 9<"$program_dir" || return 0
  flock -w 120 9 || fail "another installer of $product is still running"
}

# The Exec value of a desktop entry that starts the program at $1.
exec_value() {
  case $1 in
    *[!A-Za-z0-9_./+-]*)
      printf '"%s"' "$(printf '%s' "$1" |
        sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')" ;;
    *) printf '%s' "$1" ;;
  esac
}

# place SOURCE TARGET MODE: the file goes in beside its target and is renamed over it.
place() {
  # What an interrupted run left beside the target goes first.
  rm -f "$(dirname "$2")/.$(basename "$2").new-"*
  next="$(dirname "$2")/.$(basename "$2").new-$$"
  if ! cp "$1" "$next" || ! chmod "$3" "$next"; then
    rm -f "$next"
    fail "cannot write $2"
  fi
  # On the disk before it takes the name.
  sync "$next" 2>/dev/null || true
  mv -f "$next" "$2" || { rm -f "$next"; fail "cannot write $2"; }
}

# The folders above and including $1 that do not exist yet, outermost first.
missing_dirs() {
  d=$1
  list=""
  while [ ! -d "$d" ] && [ "$d" != / ] && [ -n "$d" ]; do
    list="$d$nl$list"
    d=$(dirname "$d")
  done
  printf '%s' "$list"
}

# Entries of the manifest of kind $1 ("file" or "dir"), in their order.
manifest_entries() {
  [ -f "$manifest" ] || return 0
  sed -n "s/^$1 //p" "$manifest"
}

# write_manifest VERSION FILES DIRS: replaced whole.
write_manifest() {
  rm -f "$manifest.new-"*
  {
    say "version $1"
    printf '%s\n' "$3" | sed '/^$/d; s/^/dir /'
    printf '%s\n' "$2" | sed '/^$/d; s/^/file /'
  } >"$manifest.new-$$" && mv -f "$manifest.new-$$" "$manifest" ||
    fail "cannot write $manifest"
}

unpack() {
  tail -c +"$((payload_offset + 1))" "$0" >"$tmp/payload.tar.gz" ||
    fail "cannot read $0"
  size=$(wc -c <"$tmp/payload.tar.gz" | tr -d ' ')
  sum=$(sha256sum "$tmp/payload.tar.gz" | cut -d' ' -f1)
  if [ "$size" != "$payload_size" ] || [ "$sum" != "$payload_sha256" ]; then
    fail "$0 is damaged or incomplete; download it again. Nothing was changed."
  fi
  mkdir "$tmp/p" && tar -xzf "$tmp/payload.tar.gz" -C "$tmp/p" --no-same-owner ||
    fail "cannot unpack the client. Nothing was changed."
}

# The libraries the new client needs and this system lacks: the packages to install.
check_libraries() {
  missing=$(ldd "$tmp/p/bin/$product" 2>/dev/null | awk '$2 == "=>" && $3 == "not" { print $1 }')
  [ -z "$missing" ] || {
    packages=""
    unknown=""
    for so in $missing; do
      package=$(printf '%s\n' "$libraries" | awk -v so="$so" '$1 == so { print $2; exit }')
      if [ -z "$package" ]; then
        unknown="$unknown $so"
      else
        case " $packages " in
          *" $package "*) ;;
          *) packages="$packages $package" ;;
        esac
      fi
    done
    warn "$product $version needs libraries this system lacks:" $missing
    if [ -n "$packages" ]; then
      sudo="sudo "
      [ "$(id -u)" -eq 0 ] && sudo=""
      say "Install them first, then run this installer again:" >&2
      say "  ${sudo}apt install$packages" >&2
    fi
    [ -z "$unknown" ] || say "No package is known to provide:$unknown" >&2
    say "Nothing was changed." >&2
    exit 1
  }
  answer=$("$tmp/p/bin/$product" --version 2>/dev/null)
  [ "$answer" = "$product $version" ] ||
    fail "the client in $0 does not start on this system. Nothing was changed."
}

# True while process $1 runs; one that has ended but is not yet collected by its parent
# (a zombie) has ended.
running() {
  kill -0 "$1" 2>/dev/null || return 1
  [ -r "/proc/$1/stat" ] || return 0
  [ "$(sed 's/^.*) //' "/proc/$1/stat" | cut -c 1)" != Z ]
}

# Waits (at most a minute) for the client that started this installer to end, then starts
# the new client, apart from this installer's session.
start_new_client() {
  pid=${ARDENTIA_UPDATE_PID:-}
  unset ARDENTIA_UPDATE_PID
  case $pid in '' | *[!0-9]*) return 0 ;; esac
  waited=0
  while running "$pid" && [ "$waited" -lt 300 ]; do
    sleep 0.2
    waited=$((waited + 1))
  done
  if command -v setsid >/dev/null 2>&1; then
    setsid "$client" </dev/null &
  else
    "$client" </dev/null &
  fi
  say "Started $product $version."
}

install_client() {
  unpack
  check_libraries
  installed=$(manifest_entries version | head -n 1)
  if [ -n "$installed" ] && newer "$installed" "$version" && [ "$allow_downgrade" -eq 0 ]; then
    warn "$product $installed is installed; this installer holds the older $version."
    say "Nothing was changed. Run it with --allow-downgrade to install $version anyway." >&2
    exit 1
  fi

  # What goes where (source, target, mode; tab-separated): the icons, the client, then its
  # menu entry, so that the menu never names a program that is not there yet.
  : >"$tmp/plan"
  for icon in "$tmp/p/share/icons/hicolor"/*/apps/"$app_id.png"; do
    [ -f "$icon" ] || continue
    size=$(basename "$(dirname "$(dirname "$icon")")")
    printf '%s\t%s\t644\n' "$icon" "$icon_theme/$size/apps/$app_id.png" >>"$tmp/plan"
  done
  printf '%s\t%s\t755\n' "$tmp/p/bin/$product" "$client" >>"$tmp/plan"
  EXEC_LINE="Exec=$(exec_value "$client")" awk '
    /^Exec=/ { print ENVIRON["EXEC_LINE"]; next } { print }' \
    "$tmp/p/share/applications/$app_id.desktop" >"$tmp/entry.desktop" ||
    fail "the client in $0 has no menu entry"
  printf '%s\t%s\t644\n' "$tmp/entry.desktop" "$entry" >>"$tmp/plan"

  new_files=$(cut -f 2 "$tmp/plan")
  # The folders this run creates, outermost first.
  new_dirs=$({ say "$program_dir"; printf '%s\n' "$new_files" | sed 's|/[^/]*$||'; } |
    awk '!seen[$0]++' | while IFS= read -r t; do missing_dirs "$t"; done | awk 'NF && !seen[$0]++')

  mkdir -p "$program_dir" || fail "cannot make $program_dir"
  lock_program_dir
  old_files=$(manifest_entries file)
  all_dirs=$(printf '%s\n%s\n' "$(manifest_entries dir)" "$new_dirs" | awk 'NF && !seen[$0]++')
  all_files=$(printf '%s\n%s\n' "$old_files" "$new_files" | awk 'NF && !seen[$0]++')
  # The manifest names everything this run may leave behind before anything is placed, so
  # an interrupted run can still be uninstalled exactly.
  write_manifest "${installed:-$version}" "$all_files" "$all_dirs"

  printf '%s\n' "$new_dirs" | while IFS= read -r d; do
    [ -z "$d" ] || mkdir -p "$d" || fail "cannot make $d"
  done || exit 1
  while IFS="$tab" read -r source target mode; do
    place "$source" "$target" "$mode"
  done <"$tmp/plan"

  # Files an older version had and this one has not; then the final manifest.
  printf '%s\n' "$old_files" | while IFS= read -r old; do
    [ -n "$old" ] || continue
    case "$nl$new_files$nl" in *"$nl$old$nl"*) continue ;; esac
    rm -f "$old"
  done
  write_manifest "$version" "$new_files" "$all_dirs"

  say "$product $version is installed in $program_dir"
  say "Start it from the applications menu, or run: $client"
  start_new_client
}

uninstall_client() {
  removed=""
  dirs=""
  if [ -f "$manifest" ]; then
    lock_program_dir
    removed=$(manifest_entries version)
    manifest_entries file | while IFS= read -r f; do rm -f "$f"; done
    # The scratch copy of the update description the client may have left in its folder.
    rm -f "$program_dir/config.xml"
    dirs=$(manifest_entries dir)
    rm -f "$manifest"
  fi
  if [ "$purge" -eq 1 ]; then
    rm -rf "$config_home/Velmora/$product" "$client_home" "$cache_home/Velmora/$product"
    # The maker's folders go too once nothing else is in them.
    rmdir "$config_home/Velmora" "$cache_home/Velmora" "$data_home/Velmora" 2>/dev/null || true
  fi
  # The folders the installer made, innermost first; one that something else uses stays.
  printf '%s\n' "$dirs" | sed '/^$/d' | sort -r | while IFS= read -r d; do
    rmdir "$d" 2>/dev/null || true
  done
  if [ -n "$removed" ]; then
    say "$product $removed is removed."
  else
    say "$product is not installed for this user; there is no program to remove."
  fi
  if [ "$purge" -eq 1 ]; then
    say "Its settings, cookies and cache are removed."
  else
    say "Its settings, cookies and cache stay; --uninstall --purge removes them."
  fi
}

if [ "$mode" = uninstall ]; then uninstall_client; else install_client; fi
exit 0
