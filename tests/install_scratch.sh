# Sourced by the checks that install the build: a scratch directory $work,
# removed at exit, and the build's install record put back as the user left
# it, since every install rewrites it. Needs $build.
work=$(mktemp -d)
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp "$manifest" "$work/manifest.saved"
restore() {
  if [ -f "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT
