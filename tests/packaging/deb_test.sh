#!/usr/bin/env bash
# make deb's package: its name, lintian, what it holds, and the installed programs. The
# package is unpacked into a temporary folder with dpkg -x; with KOV_SYSTEM_INSTALL_TEST=1,
# as root on a machine that may be changed, it is installed with apt-get instead (and removed
# again at the end). A whole run of the installed kovapply must
# write the same dumps, record and sound as the build tree's, and kovread read it the same.
#   deb_test.sh SOURCE_DIR DEB_BUILD_DIR KOVAPPLY KOVREAD VERSION JOBS
set -euo pipefail
source_dir="$1" deb_build="$2" built_kovapply="$3" built_kovread="$4" version="$5" jobs="$6"
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work="$(mktemp -d "${TMPDIR:-/tmp}/kov-deb.XXXXXX")"
system_install=0
cleanup() {
  if [ $system_install -eq 1 ]; then
    apt-get -o DPkg::Lock::Timeout=600 purge -y -qq kovapply >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

deb="$("$source_dir/packaging/build-deb.sh" "$deb_build" "$jobs" 2>/dev/null)"
expected_name="kovapply_${version}_$(dpkg --print-architecture).deb"
[ "$(basename "$deb")" = "$expected_name" ] || fail "make deb made $(basename "$deb"), not $expected_name"
echo "package: $deb"

# lintian, pedantic tags too: nothing to say.
if ! lintian --pedantic --fail-on error,warning,info,pedantic --tag-display-limit 0 "$deb" \
     2> >(grep -v "root privileges" >&2); then
  fail "lintian has something to say"
fi

# The control fields the build fills in.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
for library in libsdl2 libadplug libc6; do
  dpkg-deb -f "$deb" Depends | grep -q "$library" || fail "Depends does not name $library"
done

# What it holds.
contents="$(dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|')"
expected=(/usr/bin/kovapply /usr/bin/kovread /usr/share/man/man6/kovapply.6.gz /usr/share/man/man1/kovread.1.gz
          /usr/lib/cgi-bin/kovapply-receive /usr/share/man/man8/kovapply-receive.8.gz /usr/libexec/kovapply/kovapply-mail
          /etc/lighttpd/conf-available/50-kovapply.conf /etc/lighttpd/kovapply-per-address.lua
          /etc/nginx/snippets/kovapply.conf /etc/nginx/snippets/kovapply-zone.conf
          /etc/apache2/conf-available/kovapply.conf
          /usr/share/applications/kovapply.desktop /usr/share/doc/kovapply/README.md
          /usr/share/doc/kovapply/copyright /usr/share/doc/kovapply/changelog.gz
          /usr/share/doc/kovapply/CHANGELOG.md
          /usr/share/metainfo/example.kov.kovapply.metainfo.xml
          /usr/share/bash-completion/completions/kovapply /usr/share/bash-completion/completions/kovread
          /usr/share/zsh/vendor-completions/_kovapply)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/kovapply.png"); done
for unit in "$source_dir"/packaging/systemd/*; do
  [ -e "$unit" ] || continue
  name="$(basename "$unit" .in)"
  case "$name" in *.service | *.socket | *.target | *.timer | *.path) expected+=("/lib/systemd/system/$name") ;; esac
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "the package has no $path"
done

# Installed: on this machine, or unpacked.
if [ "${KOV_SYSTEM_INSTALL_TEST:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "$deb" >/dev/null
  system_install=1
  root=""
  echo "installed with apt-get"
else
  root="$work/root"
  dpkg -x "$deb" "$root"
  echo "unpacked into $root"
fi
kovapply="$root/usr/bin/kovapply" kovread="$root/usr/bin/kovread"

[ "$("$kovapply" --version)" = "kovapply $version" ] || fail "kovapply --version says '$("$kovapply" --version)'"
[ "$("$kovread" --version)" = "kovread $version" ] || fail "kovread --version says '$("$kovread" --version)'"
"$kovread" --help | grep -q '^Usage: kovread' || fail "kovread --help prints no usage"
# The snippets in /etc are conffiles, and name the installed receiver.
conffiles="$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles 2>/dev/null || true)"
for path in $(grep '^/etc/' <<<"$contents" | grep -v '/$'); do
  grep -qxF "$path" <<<"$conffiles" || fail "$path is not a conffile"
done
grep -q '/usr/lib/cgi-bin/kovapply-receive' "$root/etc/lighttpd/conf-available/50-kovapply.conf" ||
  fail "the lighttpd snippet does not name /usr/lib/cgi-bin/kovapply-receive"
for page in man6/kovapply.6.gz man1/kovread.1.gz man8/kovapply-receive.8.gz; do
  zcat "$root/usr/share/man/$page" | grep -q "^\.TH .* \"kovapply $version\"" ||
    fail "$page does not name version $version"
done
if [ $system_install -eq 1 ]; then
  [ "$(man -w kovapply)" = /usr/share/man/man6/kovapply.6.gz ] || fail "man kovapply does not find the page"
fi
desktop-file-validate "$root/usr/share/applications/kovapply.desktop" || fail "the desktop entry does not validate"
# The installed receiver takes a record as a web server hands it over.
receiver="$root/usr/lib/cgi-bin/kovapply-receive"
[ "$("$receiver" --version)" = "kovapply-receive $version" ] || fail "kovapply-receive --version says '$("$receiver" --version)'"
mkdir -p "$work/web-inbox"
answer="$(env -i REQUEST_METHOD=POST CONTENT_TYPE=application/octet-stream CONTENT_LENGTH=522 \
  KOVAPPLY_INBOX="$work/web-inbox" KOVAPPLY_LOG=stderr "$receiver" <"$source_dir/tests/kovread/fixtures/form.kov" 2>/dev/null)"
grep -q '^Status: 201' <<<"$answer" || fail "the installed kovapply-receive answered: $(head -1 <<<"$answer")"
cmp -s "$work"/web-inbox/*-web-*.KOV "$source_dir/tests/kovread/fixtures/form.kov" ||
  fail "the installed kovapply-receive did not deliver the record"
# The AppStream metadata validates as a software centre reads it, beside the desktop entry it
# names; only the component ID's made-up top-level domain (kov.example) is let pass.
appstream="$work/appstream/usr/share"
mkdir -p "$appstream/metainfo" "$appstream/applications"
cp "$root"/usr/share/metainfo/example.kov.kovapply.metainfo.xml "$appstream/metainfo/"
cp "$root"/usr/share/applications/kovapply.desktop "$appstream/applications/"
appstreamcli validate-tree --no-net --strict --override=cid-maybe-not-rdns=pedantic "$work/appstream" >/dev/null ||
  fail "the AppStream metadata does not validate: $(appstreamcli validate-tree --no-net --pedantic "$work/appstream")"
# The units' manual pages are ones the package holds (systemctl help opens them). Only the
# package's own units: installed with apt-get, the folder holds the whole system's.
for unit in $(grep -x '/lib/systemd/system/[^/]*[^/]' <<<"$contents"); do
  for page in $(sed -n 's/^Documentation=//p' "$root$unit"); do
    case "$page" in
      man:*\(*\)) name="${page#man:}" section="${name##*\(}" section="${section%\)}" name="${name%\(*}"
        grep -qxF "/usr/share/man/man$section/$name.$section.gz" <<<"$contents" ||
          fail "$(basename "$unit") names $page, which the package does not hold" ;;
    esac
  done
done
for size in "${sizes[@]}"; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/kovapply.png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "the ${size}x${size} icon is not a $size x $size RGBA PNG"
done

# The same whole run, from the installed binary and from the build tree's.
run() {
  mkdir -p "$work/$1"
  local code=0
  (cd "$work/$1" &&
    "$2" --headless --keys-file "$source_dir/tests/packaging/whole_run.keys" --dump-text end.txt \
      --dump-attrs end.hex --screenshot end.png --wav run.wav --max-frames 30000 >stdout.txt 2>stderr.txt) ||
    code=$?
  echo $code >"$work/$1/exit_code.txt"
}
run installed "$kovapply"
run built "$built_kovapply"
[ "$(cat "$work/installed/exit_code.txt")" = 0 ] || fail "the installed kovapply's run ended with $(cat "$work/installed/exit_code.txt")"
[ -s "$work/installed/APPLY.KOV" ] || fail "the installed kovapply's run saved no APPLY.KOV"
for file in "$work/built"/*; do
  name="$(basename "$file")"
  cmp -s "$file" "$work/installed/$name" || fail "$name differs between the installed and the built kovapply"
done
cmp -s <("$kovread" --json "$work/installed/APPLY.KOV") <("$built_kovread" --json "$work/installed/APPLY.KOV") ||
  fail "the installed kovread reads APPLY.KOV differently from the built one"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package, installed programs and their run: as they should be"
