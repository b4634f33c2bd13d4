#!/bin/sh
# Checks a built Debian package: its contents, an hview that runs at once on
# the bundled help with the settings stored for /usr, the notice of -setup
# on a packaged executable, and lintian. The package's tree is run as the
# root of a chroot (when run as root), so that /usr is the package's own.
set -eu
deb=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $NF}' > "$work/contents"
for f in ./usr/bin/hview ./usr/share/man/man1/hview.1.gz ./usr/share/bash-completion/completions/hview \
         ./usr/share/zsh/vendor-completions/_hview ./usr/share/fish/vendor_completions.d/hview.fish \
         ./usr/share/doc/hview/help/intro/HVIEW.DOC ./usr/share/doc/hview/copyright \
         ./usr/share/doc/hview/changelog.Debian.gz; do
  grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *less*libc6*|*libc6*less*) ;;
  *) fail "unexpected dependencies: $depends" ;;
esac

root=$work/root
dpkg-deb -x "$deb" "$root"
hview=$root/usr/bin/hview
LC_ALL=C grep -qa 'ptid/usr/share/doc/hview/help/\*' "$hview" ||
  fail "the stored HLPPATH does not name /usr"
out=$(env -i HLPPATH="$root/usr/share/doc/hview/help/*" "$hview" -v -l set)
expected="Help file viewer Version 3.03    by KEOR
 usage: hview [[-]<section#>] [+<line#>] [-l] [name]
HLPPATH=\"$root/usr/share/doc/hview/help/*\" (env)
HLPSUFF=\".DOC\" (default)
HLPPAGER=\"less +%l %p %f\" (include)

[SECTION 1: intro (0)]

[SECTION 2: settings (1)]
Setup"
[ "$out" = "$expected" ] || fail "the unpacked hview: $out"

if [ "$(id -u)" -eq 0 ]; then
  # The libraries the package depends on, for the chroot.
  for lib in $(ldd "$hview" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
  chroot=$(command -v chroot)
  in_package() { env -i "$@" "$chroot" "$root" /usr/bin/hview; }

  out=$(in_package)
  expected='Help file viewer Version 3.03    by KEOR
 usage: hview [[-]<section#>] [+<line#>] [-l] [name]

[SECTION 1: intro (5)]
Hview     Listing   Options   Search    status

[SECTION 2: settings (4)]
Hlppager  hlppath   hlpsuff   Setup'
  [ "$out" = "$expected" ] || fail "the packaged hview does not list its help: $out"
  out=$(env -i "$chroot" "$root" /usr/bin/hview -v hlppath | head -3)
  expected='HLPPATH="/usr/share/doc/hview/help/*" (include)
HLPSUFF=".DOC" (default)
HLPPAGER="less +%l %p %f" (include)'
  [ "$out" = "$expected" ] || fail "the packaged settings: $out"
  env -i "$chroot" "$root" /usr/bin/hview hlppath > "$work/shown"
  cmp -s "$work/shown" "$source_dir/docs/help/settings/HLPPATH.DOC" ||
    fail "hview hlppath does not show the bundled document"

  mkdir "$root/mine"
  printf 'mine\n' > "$root/mine/OWN.DOC"
  out=$(env -i HLPPATH=/mine HLPPAGER=more "$chroot" "$root" /usr/bin/hview -v own)
  expected='HLPPATH="/mine" (env)
HLPSUFF=".DOC" (default)
HLPPAGER="more" (env)
mine'
  [ "$out" = "$expected" ] || fail "the environment does not win: $out"

  # -setup on the packaged file says whose it is, then goes on.
  printf 'y\n' | env -i HLPPATH=/mine HLPPAGER=more "$chroot" "$root" /usr/bin/hview -setup \
    > "$work/setup" || fail "-setup on the packaged hview failed"
  grep -qx '/usr/bin/hview : owned by the package manager, which may put it back; a per-user copy or the environment is the usual way' \
    "$work/setup" || fail "-setup gave no notice: $(cat "$work/setup")"
  out=$(env -i "$chroot" "$root" /usr/bin/hview -v own)
  expected='HLPPATH="/mine" (include)
HLPSUFF=".DOC" (default)
HLPPAGER="more" (include)
mine'
  [ "$out" = "$expected" ] || fail "-setup did not store over the packaged settings: $out"
else
  echo "package_check: not root, so the package's tree is not run as a chroot"
fi

# lintian: no error or warning beyond the tags docs/packaging.md explains.
# (.ci/run installs it; elsewhere a missing lintian is named, not failed.)
if ! command -v lintian >/dev/null 2>&1; then
  echo "package $deb: contents and the packaged run checked; lintian not on PATH: not linted"
  exit 0
fi
accepted=$(sed -n 's/^- `\([a-z0-9-]*\)`:.*/\1/p' "$source_dir/docs/packaging.md" | paste -sd, -)
lintian --fail-on error,warning ${accepted:+--suppress-tags "$accepted"} "$deb" 2>/dev/null ||
  fail "lintian: $(lintian "$deb" 2>/dev/null)"
echo "package $deb: contents, the packaged run and lintian checked"
