#!/bin/sh
# Installs the build under a prefix and starts a shell as it starts for a
# user, with its own default search paths and no configuration of the
# user's, then asks it to complete "hview --ver". Under /usr/local the shell
# must find the completion by itself; under any other prefix, with the line
# the README gives for it.
#
# The shell must see the install at the prefix itself, yet the test must not
# write in the machine's /usr/local: the install goes to a staging directory
# that is mounted over /usr/local in a mount namespace of the shell's own,
# seen by nothing else. A missing shell, or no way to make that namespace
# (it needs root or user namespaces), is a skip (status 77) that says so.
set -eu
build=$1
shell=$2
prefix=$3
skip() { echo "completion_install_check: $*"; exit 77; }
fail() { echo "completion_install_check: $shell, $prefix: $*" >&2; exit 1; }
program=$(command -v "$shell" 2>/dev/null) || skip "$shell not on PATH"
case $program in
  /usr/local/*) skip "$shell is under /usr/local, which the check mounts over" ;;
esac
. "$(dirname "$0")/install_scratch.sh"
DESTDIR=$work/dest cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$work/home"

# The shell's question, as the user's shell runs it: the user's own home,
# a PATH that holds the prefix's bin, no terminal it knows.
if [ "$shell" = zsh ]; then
  # compinit is how a user turns on zsh's completion system; it reads fpath.
  question='autoload -Uz compinit && compinit && print -r -- "${_comps[hview]:-none}"'
  expected=_hview
else
  question='complete -C "hview --ver"'
  expected=$(printf -- '--version\tthe version line')
fi
wrap=""
path=$prefix/bin:/usr/bin:/bin
xdg=""
if [ "$prefix" = /usr/local ]; then
  if [ "$(id -u)" -eq 0 ]; then namespace="unshare --mount"; else namespace="unshare --map-root-user --mount"; fi
  $namespace sh -c 'mount --bind "$0" "$0"' "$work/home" 2>/dev/null ||
    skip "no private mount namespace here (it needs root or user namespaces): $shell under /usr/local not checked"
  mounted() { $namespace sh -c 'mount --bind "$0" /usr/local && exec "$@"' "$work/dest/usr/local" "$@"; }
  wrap=mounted
  # fish takes its vendor directories from XDG_DATA_DIRS, which desktop
  # sessions set (/usr/local/share first); without it, only its own.
  [ "$shell" = fish ] && xdg=XDG_DATA_DIRS=/usr/local/share:/usr/share
else
  # What the README says to add for a prefix the shell does not search.
  root=$work/dest$prefix
  path=$root/bin:/usr/bin:/bin
  if [ "$shell" = zsh ]; then
    printf 'fpath=(%s/share/zsh/site-functions $fpath)\n' "$root" > "$work/home/.zshrc"
  else
    mkdir -p "$work/home/.config/fish"
    printf 'set -p fish_complete_path %s/share/fish/vendor_completions.d\n' "$root" \
      > "$work/home/.config/fish/config.fish"
  fi
fi
got=$($wrap env -i HOME="$work/home" TERM=dumb PATH="$path" $xdg "$program" -i -c "$question" \
        </dev/null 2>"$work/err") || true
[ "$got" = "$expected" ] || fail "offered [$got], not [$expected]; $(cat "$work/err")"
echo "$shell finds the completion installed under $prefix"
