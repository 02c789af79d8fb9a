#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence and the version history as the package carries them, checked
# without building the package (.ci/package runs lintian on the package
# itself): LICENSE is the GPL's full text, version 3; the copyright file is in
# Debian's machine-readable form and grants GPL-3+; the metainfo names
# GPL-3.0-or-later; and the install puts copyright and changelog.gz under
# share/doc/quillo, the history's newest entry being this version.
#
# Usage: licence_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3
fail() { echo "licence_test: FAILED: $*" >&2; exit 1; }

license="$source_dir/LICENSE"
[ -f "$license" ] || fail "no LICENSE in the repository"
head -n 2 "$license" | grep -q "GNU GENERAL PUBLIC LICENSE" || fail "LICENSE is not the GNU GPL"
grep -q "Version 3, 29 June 2007" "$license" || fail "LICENSE is not version 3 of the GPL"
grep -q "END OF TERMS AND CONDITIONS" "$license" || fail "LICENSE is not the full text"
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s "$license" /usr/share/common-licenses/GPL-3 || fail "LICENSE differs from /usr/share/common-licenses/GPL-3"
fi

# Every source file says its licence in its opening lines: C++ sources and
# headers, the build files, the scripts and the manual pages' sources. Where
# there is no git checkout (an unpacked source tarball), the files on disk.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list_sources() { git -C "$source_dir" ls-files -- '*.cpp' '*.h' '*.sh' '*.py' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
                       '.ci/*' 'packaging/*.1.in'; }
else
  list_sources() { (cd "$source_dir" && find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' \
                       -o -name '*.py' -o -name '*.cmake' -o -name CMakeLists.txt \) -print | sed 's|^\./||'); }
fi
unlicensed=$(list_sources | while IFS= read -r file; do
  [ -f "$source_dir/$file" ] || continue
  head -n 3 "$source_dir/$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"
done)
[ -z "$unlicensed" ] || fail "no SPDX-License-Identifier line in the opening lines of: $unlicensed"

copyright="$source_dir/packaging/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "packaging/copyright does not open with the machine-readable format's Format field"
# Paragraphs: a Files paragraph for everything, with a copyright and a
# licence; each licence named there has a paragraph of its own with its text.
awk -v RS= '
  /(^|\n)Files: \*(\n|$)/ { files = 1; if ($0 !~ /\nCopyright: [^\n]+/) bad = "the Files: * paragraph has no Copyright" }
  { if (match($0, /(^|\n)License: [^\n]+/)) { name = substr($0, RSTART, RLENGTH); sub(/^\n/, "", name); sub(/^License: /, "", name)
      if ($0 ~ /(^|\n)Files: /) used[name] = 1; else if ($0 ~ /\n /) text[name] = 1 } }
  END {
    if (!files) bad = "no Files: * paragraph"
    for (n in used) if (!(n in text)) bad = "the licence " n " has no paragraph with its text"
    if (!("GPL-3+" in used)) bad = "the files are not under GPL-3+"
    if (bad != "") { print bad; exit 1 }
  }' "$copyright" || fail "packaging/copyright"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "packaging/copyright does not point to common-licenses/GPL-3"

metainfo="$source_dir/packaging/org.quillo.Quillo.metainfo.xml.in"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo names no project_license GPL-3.0-or-later"
grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "the metainfo names no metadata_license"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build_dir" >/dev/null ||
  fail "cmake --install $build_dir failed"
doc=$(find "$work/root" -type d -path '*/share/doc/quillo' | head -n 1)
[ -n "$doc" ] || fail "the install has no share/doc/quillo"
cmp -s "$doc/copyright" "$copyright" || fail "share/doc/quillo/copyright is not packaging/copyright"
gzip -t "$doc/changelog.gz" || fail "share/doc/quillo/changelog.gz is no gzip file"
first=$(gzip -dc "$doc/changelog.gz" | head -n 1)
[ "$first" = "quillo ($version) unstable; urgency=medium" ] || fail "the history's newest entry is '$first', not version $version"
if command -v dpkg-parsechangelog >/dev/null; then
  parsed=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
  [ "$parsed" = "$version" ] || fail "dpkg-parsechangelog reads version '$parsed'"
fi
echo "LICENSE (GPL 3), copyright (GPL-3+, machine-readable), metainfo GPL-3.0-or-later, changelog.gz of $version"
