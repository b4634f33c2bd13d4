#!/bin/sh
# Installs the build into a scratch DESTDIR and checks what landed there.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /opt/hview >/dev/null
root=$dest/opt/hview
fail() { echo "install_check: $*" >&2; exit 1; }

for f in bin/hview share/man/man1/hview.1 share/bash-completion/completions/hview \
         share/zsh/vendor-completions/_hview share/fish/vendor_completions.d/hview.fish \
         share/doc/hview/help/intro/HVIEW.DOC share/doc/hview/help/settings/HLPPAGER.DOC; do
  [ -f "$root/$f" ] || fail "missing $f"
done
[ -x "$root/bin/hview" ] || fail "bin/hview is not executable"

warnings=$(groff -ww -z -man "$root/share/man/man1/hview.1" 2>&1)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
if command -v man >/dev/null 2>&1; then
  warnings=$(man --warnings -l "$root/share/man/man1/hview.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page warnings: $warnings"
fi

out=$(HLPPATH="$root/share/doc/hview/help/*" HLPPAGER=more "$root/bin/hview" -l set)
expected='Help file viewer Version 3.03    by KEOR
 usage: hview [[-]<section#>] [+<line#>] [-l] [name]

[SECTION 2: settings (1)]
Setup'
[ "$out" = "$expected" ] || fail "unexpected listing: $out"
echo "install tree complete"
