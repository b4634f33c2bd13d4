#!/bin/sh
# Renders the installed manual page with one outside program, groff or man,
# and fails on any warning. Where that program is not on PATH the check is
# skipped (status 77, which ctest counts as a skip) and says so.
set -eu
build=$1
tool=$2
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "manual_page_check: $tool not on PATH: the manual page is not rendered with it"
  exit 77
fi
. "$(dirname "$0")/install_scratch.sh"
DESTDIR=$work/dest cmake --install "$build" --prefix /opt/hview >/dev/null
page=$work/dest/opt/hview/share/man/man1/hview.1
case $tool in
  groff) warnings=$(groff -ww -z -man "$page" 2>&1) ;;
  man) warnings=$(man --warnings -l "$page" 2>&1 >/dev/null) ;;
  *) echo "manual_page_check: no check with $tool" >&2; exit 1 ;;
esac
[ -z "$warnings" ] || { echo "manual_page_check: $tool warns: $warnings" >&2; exit 1; }
echo "manual page rendered by $tool without warnings"
