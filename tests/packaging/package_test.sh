#!/usr/bin/env bash
# package_test.sh BUILD_DIR VERSION: makes the Debian package from the build folder, unpacks
# it into a scratch root, runs tessaport-cli --version from there, checks the files a
# desktop needs (desktop entry, metainfo, icons, MIME globs, manual pages, completion) with
# their own validators, and runs lintian, which must find no error (its warnings are
# printed). Exit 77 (skipped) when dpkg-deb or lintian is missing.
set -euo pipefail
build=$1
version=$2
for tool in dpkg-deb lintian appstreamcli desktop-file-validate man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
arch=$(dpkg --print-architecture)
deb="$scratch/out/tessaport_${version}_${arch}.deb"
[ -f "$deb" ] || { cat "$scratch/cpack.log"; echo "FAIL: no $deb"; exit 1; }
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends

# Runtime dependencies: the Qt 6 libraries by their package names, and the platform plugins.
depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins; do
  [[ $depends == *"$package"* ]] || fail "Depends does not name $package: $depends"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
shown=$("$root/usr/bin/tessaport-cli" --version) || fail "tessaport-cli --version exits $?"
[ "$shown" = "$version" ] || fail "tessaport-cli --version printed '$shown', not '$version'"
shown=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/tessaport" --version) || fail "tessaport --version exits $?"
[ "$shown" = "Tessaport $version" ] || fail "tessaport --version printed '$shown', not 'Tessaport $version'"

share="$root/usr/share"
for file in \
  "$root/usr/bin/tessaport" \
  "$share/applications/tessaport.desktop" \
  "$share/icons/hicolor/scalable/apps/tessaport.svg" \
  "$share/icons/hicolor/256x256/apps/tessaport.png" \
  "$share/mime/packages/tessaport.xml" \
  "$share/bash-completion/completions/tessaport-cli" \
  "$share/man/man1/tessaport.1.gz" \
  "$share/man/man1/tessaport-cli.1.gz" \
  "$share/doc/tessaport/copyright"; do
  [ -f "$file" ] || fail "the package holds no ${file#"$root"}"
done
png="$share/icons/hicolor/256x256/apps/tessaport.png"
if [ -f "$png" ]; then
  # PNG: the signature, then the IHDR chunk with width and height (big-endian) at 16 and 20.
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$size" = 256x256 ] || fail "the PNG icon is $size, not 256x256"
fi

desktop-file-validate "$share/applications/tessaport.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml || fail "appstreamcli validate"

# The manual pages render without a warning.
for page in "$share"/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
  [ -z "$warnings" ] || fail "man warns on $(basename "$page"): $warnings"
done

# lintian: no error; warnings and the rest are listed.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
cat "$scratch/lintian.log"
if [ "$status" -ne 0 ] || grep -q '^E: ' "$scratch/lintian.log"; then
  fail "lintian reports errors (exit status $status)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package checked"
