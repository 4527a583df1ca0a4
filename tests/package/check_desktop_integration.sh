#!/usr/bin/env bash
# Checks the desktop files as unpacked from the package: the menu entry and the metadata validate,
# the entry's icon exists in every size, a capture named .kss or .KSS is recognised as
# application/x-kiss-capture, and that type opens in the desktop program.
#   check_desktop_integration.sh PACKAGE.deb ROOT SAMPLE.kss
set -uo pipefail
deb=$1
root=$2
sample=$3
id=org.example.orvex.Decoder
type=application/x-kiss-capture
share=$root/usr/share
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

entry=$share/applications/$id.desktop
report=$(desktop-file-validate "$entry" 2>&1)
if [ $? -ne 0 ] || grep -qiE 'error|warning' <<<"$report"; then
    echo "desktop-file-validate $entry:"$'\n'"$report"
    failed=1
fi
for line in "Exec=orvex-decoder %f" "Icon=$id" "Terminal=false" "Categories=HamRadio;Science;Qt;" "MimeType=$type;"; do
    if ! grep -qxF -- "$line" "$entry"; then
        echo "$entry lacks the line '$line'"
        failed=1
    fi
done
for size in 16 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/$id.png
    if ! file "$icon" | grep -q "PNG image data, $size x $size,"; then
        echo "$icon is not a $size x $size PNG: $(file -b "$icon")"
        failed=1
    fi
done
if ! file "$share/icons/hicolor/scalable/apps/$id.svg" | grep -q 'SVG'; then
    echo "the scalable icon is not an SVG image"
    failed=1
fi

metainfo=$share/metainfo/$id.metainfo.xml
if ! report=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    echo "appstreamcli validate $metainfo:"$'\n'"$report"
    failed=1
fi
version=$(dpkg-deb -f "$deb" Version)
if ! grep -q "<release version=\"$version\"" "$metainfo"; then
    echo "$metainfo has no release $version, the package's version"
    failed=1
fi

# The file type, as a desktop without its own type database finds it: from the installed
# shared-mime-info package alone, whatever the user's own folders hold.
# (It notes that the folder is not among the system's, which is the point here.)
if ! report=$(update-mime-database "$share/mime" 2>&1); then
    echo "update-mime-database $share/mime:"$'\n'"$report"
    failed=1
fi
# Look-up tools may retry a name in lower case, so the glob's own flags are checked as well.
if [ "$(grep -F ":$type:" "$share/mime/globs2")" != "50:$type:*.kss" ]; then
    echo "$share/mime/globs2 has no case-insensitive *.kss glob for $type:"
    grep -F "$type" "$share/mime/globs2"
    failed=1
fi
mkdir "$work/home"
filetype()
{
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        XDG_DATA_DIRS="$share" XDG_DATA_HOME="$work/home" xdg-mime query filetype "$1"
}
for name in capture.kss CAPTURE.KSS Capture.Kss; do
    cp "$sample" "$work/$name"
    found=$(filetype "$work/$name")
    if [ "$found" != "$type" ]; then
        echo "xdg-mime gives '$found' for $name, not $type"
        failed=1
    fi
done
# The type comes from the name: the same bytes under another name are something else.
cp "$sample" "$work/capture.bin"
found=$(filetype "$work/capture.bin")
if [ "$found" = "$type" ]; then
    echo "xdg-mime gives $type for capture.bin too"
    failed=1
fi

# The file manager's "open with" list: the type maps to the desktop program's entry.
update-desktop-database "$share/applications" || failed=1
if ! grep -qE "^$type=(.*;)?$id\.desktop;" "$share/applications/mimeinfo.cache"; then
    echo "update-desktop-database does not map $type to $id.desktop"
    failed=1
fi
exit $failed
