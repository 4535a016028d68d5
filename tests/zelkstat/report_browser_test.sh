#!/usr/bin/env bash
# The report of a sample log in a real browser: headless Chromium renders it
# to a screenshot. The page's text must hold the category counts, the
# screenshot must not be blank, and the map picture must be drawn (the same
# page without its picture has far fewer pixels of the fastest category's colour),
# and so must the zone graph's lines.
#   report_browser_test.sh ZELKSTAT MAKE_SAMPLE_LOG [SCREENSHOT]
set -euo pipefail
# ImageMagick's and awk's numbers must use ".", whatever the session's locale.
export LC_ALL=C.UTF-8
ZELKSTAT=$1 MAKE_LOG=$2 SHOT=${3:-}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$MAKE_LOG" "$DIR/sample.bin" --records 250000
"$ZELKSTAT" report "$DIR/sample.bin" -o "$DIR/report.html"
"$ZELKSTAT" summary --format csv "$DIR/sample.bin" >"$DIR/summary.csv"

browser() {  # page, then chromium's own arguments
  local page=$1; shift
  # A private profile and no sandbox: the tests may run as root.
  timeout 60 chromium-headless-shell --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$DIR/profile" \
    "$@" "file://$page" 2>/dev/null
}
browser "$DIR/report.html" --window-size=1150,1500 --screenshot="$DIR/report.png" >/dev/null
browser "$DIR/report.html" --dump-dom >"$DIR/dom.html"
[ -s "$DIR/report.png" ] || fail "no screenshot"

# The page's text: the DOM without its tags.
sed -e 's/<[^>]*>/ /g' "$DIR/dom.html" >"$DIR/text"
grep -q 'Проверка поверхности диска' "$DIR/text" || fail "the page has no title text"
# count_1 .. count_6 are fields 8, 10, .. 18 after the quoted header.
counts=$(tail -1 "$DIR/summary.csv" | sed 's/^[^"]*"[^"]*",//' | cut -d, -f6,8,10,12,14,16)
for count in ${counts//,/ }; do
  grep -qw -- "$count" "$DIR/text" || fail "the page's text lacks the count $count"
done

colors=$(convert "$DIR/report.png" -format '%k' info:)
[ "$colors" -gt 50 ] || fail "the screenshot looks blank ($colors colours)"

# Pixels of the fastest category's colour (#282828) with and without the picture.
dark_pixels() {
  convert "$1" -fill black -opaque white -fill white -opaque '#282828' -fill black +opaque white \
    -format '%[fx:mean] %w %h' info: | awk '{ printf "%d\n", $1 * $2 * $3 + 0.5 }'
}
sed 's|src="data:image/png;base64,[^"]*"|src=""|' "$DIR/report.html" >"$DIR/nomap.html"
browser "$DIR/nomap.html" --window-size=1150,1500 --screenshot="$DIR/nomap.png" >/dev/null
with=$(dark_pixels "$DIR/report.png") without=$(dark_pixels "$DIR/nomap.png")
[ $((with - without)) -gt 20000 ] || fail "the map picture is not drawn ($with vs $without dark pixels)"
# The zone graph, below the map: its maxima's line (#CC00CC) drawn in a page tall enough to show it.
grep -q 'Время доступа вдоль диска' "$DIR/text" || fail "the page has no zone graph's title"
browser "$DIR/report.html" --window-size=1150,2600 --screenshot="$DIR/tall.png" >/dev/null
maxima=$(convert "$DIR/tall.png" -fill white +opaque '#CC00CC' -fill black -opaque '#CC00CC' -negate \
  -format '%[fx:mean*w*h]' info: | awk '{ printf "%d\n", $1 + 0.5 }')
[ "$maxima" -gt 500 ] || fail "the zone graph's maxima are not drawn ($maxima pixels)"
[ -z "$SHOT" ] || cp "$DIR/report.png" "$SHOT"
echo "report rendered: $colors colours, $((with - without)) pixels of the map in the fastest colour, $maxima of the zones' maxima"
