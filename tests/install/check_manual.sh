#!/usr/bin/env bash
# The manual written from the README: a fixture README with every construct the writer knows,
# and the build's own manual.
#   check_manual.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src="$1" build="$2" version="$3"
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cmake -DREADME="$here/data/README.md" -DOUTPUT="$tmp/index.html" -DVERSION=9.9 \
  -P "$src/packaging/make_manual.cmake" || fail "make_manual.cmake failed"
page="$(cat "$tmp/index.html")"
has() { grep -qF -- "$1" <<<"$page" || fail "manual lacks: $1"; }
hasnt() { ! grep -qF -- "$1" <<<"$page" || fail "manual should not hold: $1"; }

has '<title>Velmora 9.9 manual</title>'
has '<p>Intro with <code>a &lt;b&gt; code</code> part &amp; more.</p>'
hasnt 'build-from-source command'                   # the fence before the first section
has '<h2 id="install">Install</h2>'
has '<li><a href="#the-window">The window</a></li>' # table of contents
hasnt 'Developer secret'                            # a section that is not for users
hasnt 'Folders'
has '<strong>Move
Selected Sentences</strong>'                        # bold across a line break
has '<li>outer item<ul>'
has '<li>inner item; with [brackets] and ; semicolons</li></ul>'
has '<pre>[Search]
Backend=demo     ; comment &lt;here&gt;
</pre>'
has '<pre>src/x/   indented &lt;code&gt;
src/y/   block
</pre>'
has '<a href="https://example.test/x">a link</a>'
! grep -q '<script>' <<<"$page" || fail "raw HTML of the README reaches the page"
has '&lt;script&gt;alert(1)&lt;/script&gt;'
has '<h3 id="sub-heading">Sub heading</h3>'

manual="$build/help/index.html"
[ -f "$manual" ] || fail "the build wrote no $manual"
grep -q "<title>Velmora $version manual</title>" "$manual" || fail "$manual carries no version $version"
for section in install programs the-window; do
  grep -q "<h2 id=\"$section\">" "$manual" || fail "$manual has no section $section"
done
echo "manual written as expected"
