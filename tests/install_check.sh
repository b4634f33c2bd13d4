#!/bin/sh
# Installs the build and checks what landed: the files in their places, a
# manual page that names the prefix, an hview
# that runs at once on its bundled help with the settings stored for that
# prefix, and an uninstall that removes exactly what the install put there.
set -eu
build=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/install_scratch.sh"
fail() { echo "install_check: $*" >&2; exit 1; }
# hview as a new user runs it: no setting in the environment.
bare() { env -i PATH=/usr/bin:/bin "$@"; }

# A staged install: the settings and the manual page name the prefix, not
# the staging directory.
dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /opt/hview >/dev/null
root=$dest/opt/hview
for f in bin/hview share/man/man1/hview.1 share/bash-completion/completions/hview \
         share/zsh/site-functions/_hview share/fish/vendor_completions.d/hview.fish \
         share/doc/hview/help/intro/HVIEW.DOC share/doc/hview/help/settings/HLPPAGER.DOC; do
  [ -f "$root/$f" ] || fail "missing $f"
done
[ -x "$root/bin/hview" ] || fail "bin/hview is not executable"

# (manual_page_check.sh renders the page, with groff and with man.)
page=$root/share/man/man1/hview.1
! grep -n '@[A-Z]*@' "$page" || fail "manual page keeps a placeholder"
for f in /opt/hview/bin/hview /opt/hview/share/doc/hview/help \
         '/opt/hview/share/bash\\-completion/completions/hview'; do
  sed -n '/^\.SH FILES/,/^\.SH/p' "$page" | grep -qx "\.I $f" || fail "FILES does not name $f"
done

# (The prefix itself does not exist here, so the stored path is read from
# the file, the stored pager from a run.)
LC_ALL=C grep -qa 'ptid/opt/hview/share/doc/hview/help/\*' "$root/bin/hview" ||
  fail "the stored HLPPATH does not name the prefix"
! LC_ALL=C grep -qaF "$dest" "$root/bin/hview" || fail "the staging directory was stored"
out=$(bare HLPPATH="$root/share/doc/hview/help/*" "$root/bin/hview" -v -l nothing)
expected="Help file viewer Version 3.03    by KEOR
 usage: hview [[-]<section#>] [+<line#>] [-l] [name]
HLPPATH=\"$root/share/doc/hview/help/*\" (env)
HLPSUFF=\".DOC\" (default)
HLPPAGER=\"less +%l %p %f\" (include)

[SECTION 1: intro (0)]

[SECTION 2: settings (0)]"
[ "$out" = "$expected" ] || fail "unexpected settings: $out"

out=$(HLPPATH="$root/share/doc/hview/help/*" HLPPAGER=more "$root/bin/hview" -l set)
expected='Help file viewer Version 3.03    by KEOR
 usage: hview [[-]<section#>] [+<line#>] [-l] [name]

[SECTION 2: settings (1)]
Setup'
[ "$out" = "$expected" ] || fail "unexpected listing: $out"

# An install into a real prefix: the first run lists the bundled help.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
hview=$prefix/bin/hview
out=$(bare "$hview")
expected='Help file viewer Version 3.03    by KEOR
 usage: hview [[-]<section#>] [+<line#>] [-l] [name]

[SECTION 1: intro (5)]
Hview     Listing   Options   Search    status

[SECTION 2: settings (4)]
Hlppager  hlppath   hlpsuff   Setup'
[ "$out" = "$expected" ] || fail "the first run does not list the bundled help: $out"
bare "$hview" hlppath > "$work/shown"
cmp -s "$work/shown" "$source_dir/docs/help/settings/HLPPATH.DOC" ||
  fail "hview hlppath does not show the bundled document"

# The environment still wins over what is stored.
mkdir "$work/mine"
printf 'mine\n' > "$work/mine/OWN.DOC"
out=$(bare HLPPATH="$work/mine" HLPPAGER=more "$hview" -v own)
expected="HLPPATH=\"$work/mine\" (env)
HLPSUFF=\".DOC\" (default)
HLPPAGER=\"more\" (env)
mine"
[ "$out" = "$expected" ] || fail "the environment does not win: $out"

# A later -setup still finds the slots and stores over them.
printf 'y\n' | bare HLPPATH="$work/mine" HLPSUFF=.DOC HLPPAGER=more "$hview" -setup >/dev/null ||
  fail "-setup on the installed hview failed"
out=$(bare "$hview" -v own)
expected="HLPPATH=\"$work/mine\" (include)
HLPSUFF=\".DOC\" (include)
HLPPAGER=\"more\" (include)
mine"
[ "$out" = "$expected" ] || fail "-setup did not store over the installed settings: $out"

# The uninstall removes what the manifest lists and leaves what another
# install put beside it.
printf 'theirs\n' > "$prefix/share/doc/hview/help/intro/THEIRS.DOC"
printf 'theirs\n' > "$prefix/bin/theirs"
sort "$manifest" > "$work/installed"
[ "$(wc -l < "$work/installed")" -ge 11 ] || fail "short manifest: $(cat "$work/installed")"
cmake --build "$build" --target uninstall >/dev/null
(cd "$prefix" && find . ! -type d | sort) > "$work/left"
[ "$(cat "$work/left")" = "./bin/theirs
./share/doc/hview/help/intro/THEIRS.DOC" ] || fail "the uninstall left or removed the wrong files: $(cat "$work/left")"
echo "install tree complete"
