#!/usr/bin/env bash
# The Debian packages from the install rules: both made by one cpack run, checked by lintian and
# by the desktop's validators, unpacked into a scratch root, and the installed programs started
# from there.
#   package_test.sh BUILD_TREE VERSION TERMINAL_PROGRAM DIALOG_PROGRAM TERMINAL_PACKAGE DIALOG_PACKAGE
#                   CATALOGUE_DOMAIN
set -euo pipefail
tree=$1
version=$2
terminal=$3
dialog=$4
terminal_package=$5
dialog_package=$6
domain=$7
# shellcheck source=tools/facts.sh
source "$(dirname "$0")/../../tools/facts.sh"
vendor=$(fact VENDOR_ID)
product=$(fact PRODUCT_ID)
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/../checks.sh"
# shellcheck disable=SC2317  # called through check
says() {  # says LINE COMMAND...: the command succeeds and one line of its output is LINE
  local line=$1 output
  shift
  output=$("$@") && grep -qxF -- "$line" <<<"$output"
}
# shellcheck disable=SC2317  # called through check
quietly() {  # quietly COMMAND...: its output only when it fails
  local output
  output=$("$@" 2>&1) || { printf '%s\n' "$output" | sed 's/^/       /'; return 1; }
}
# The libraries of a desktop toolkit, as package names (libgtk-3-0) and sonames (libgtk-3.so.0).
gui='lib(gtk|gdk|pango|cairo|glib|gobject|gio|atk|harfbuzz)'

if ! (cd "$tree" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log"
  echo "FAILED cpack -G DEB"
  exit 1
fi
terminal_deb=$(find "$scratch/out" -maxdepth 1 -name "${terminal_package}_${version}_*.deb")
dialog_deb=$(find "$scratch/out" -maxdepth 1 -name "${dialog_package}_${version}_*.deb")
check "one cpack made the terminal package ($(basename "$terminal_deb"))" test -f "$terminal_deb"
check "and the dialog package ($(basename "$dialog_deb"))" test -f "$dialog_deb"
[ -f "$terminal_deb" ] && [ -f "$dialog_deb" ] || exit 1

field() {  # field DEB NAME: the control field's value
  dpkg-deb -f "$1" "$2"
}
for deb in "$terminal_deb" "$dialog_deb"; do
  package=$(field "$deb" Package)
  check "$package: its version is $version" test "$(field "$deb" Version)" = "$version"
  check "$package: it has a section and a priority" \
    test -n "$(field "$deb" Section)" -a -n "$(field "$deb" Priority)"
  check "$package: its description has more than a summary" \
    test "$(field "$deb" Description | wc -l)" -gt 2
done
terminal_depends=$(field "$terminal_deb" Depends)
dialog_depends=$(field "$dialog_deb" Depends)
echo "       $terminal_package depends on: $terminal_depends"
echo "       $dialog_package depends on: $dialog_depends"
check "$terminal_package: its dependencies are computed (libc6)" grep -q 'libc6' <<<"$terminal_depends"
check "$terminal_package: it depends on no GUI library" \
  lacks "$gui" "$terminal_depends"
check "$dialog_package: it depends on $terminal_package of the same version" \
  grep -Fq "$terminal_package (= $version)" <<<"$dialog_depends"
for needed in libgtk-3-0 fonts-wqy-microhei; do
  check "$dialog_package: it depends on $needed" grep -q "$needed" <<<"$dialog_depends"
done

# lintian: no error and no warning (its informational and pedantic tags are printed, not judged),
# and no hardening tag at any level.
for deb in "$terminal_deb" "$dialog_deb"; do
  package=$(field "$deb" Package)
  status=0
  "$(dirname "$0")/../../tools/lint-package.sh" "$deb" >"$scratch/lintian" 2>&1 || status=$?
  sed 's/^/       lintian: /' "$scratch/lintian"
  check "$package: lintian reports no error and no warning" test "$status" -eq 0
  check "$package: lintian reports no hardening tag" lacks '^[A-Z]: [^ ]+: hardening-' \
    "$(cat "$scratch/lintian")"
done

root=$scratch/root
dpkg -x "$terminal_deb" "$root"
dpkg -x "$dialog_deb" "$root"
usr=$root/usr
check "$terminal in usr/bin" test -x "$usr/bin/$terminal"
check "$dialog in usr/bin" test -x "$usr/bin/$dialog"
for program in "$terminal" "$dialog"; do
  check "$program: its English manual page is in share/man/man1" \
    test -f "$usr/share/man/man1/$program.1.gz"
  check "$program: its Chinese manual page is in share/man/zh_CN/man1" \
    test -f "$usr/share/man/zh_CN/man1/$program.1.gz"
done
for catalogue in "$usr"/share/locale/*/LC_MESSAGES/"$domain".mo; do
  check "$terminal_package: its catalogue ${catalogue#"$usr"/} is one msgfmt reads" \
    quietly msgunfmt -o /dev/null "$catalogue"
done
check "$terminal_package: the English catalogue is among them" \
  test -f "$usr/share/locale/en/LC_MESSAGES/$domain.mo"
completions=share/bash-completion/completions
if pkg-config --exists bash-completion; then
  completions=$(pkg-config --variable=completionsdir bash-completion)
  completions=${completions#/usr/}
fi
check "$terminal: its bash completion is in $completions" test -f "$usr/$completions/$terminal"
rule=$(find "$root/lib/udev/rules.d" -name '*.rules' 2>/dev/null | head -n 1)
check "the udev rule is in /lib/udev/rules.d ($(basename "${rule:-none}"))" test -n "$rule"
if [ -n "$rule" ]; then
  check "the udev rule gives the printer's node to the user at the seat" \
    grep -Eq "SUBSYSTEM==\"usbmisc\".*ATTRS\{idVendor\}==\"${vendor,,}\".*ATTRS\{idProduct\}==\"${product,,}\".*TAG\+=\"uaccess\"" "$rule"
fi

# The upgrade station's service: shipped where Debian 12 keeps a package's units, valid to
# systemd, sandboxed (its exposure as systemd-analyze rates it), its image named in a conffile
# under /etc, and never enabled by the package.
mapfile -t units < <(find "$root/lib/systemd/system" -name '*.service' 2>/dev/null)
check "one service in /lib/systemd/system (${units[*]##*/})" test "${#units[@]}" -eq 1
unit=${units[0]:-none}
unit_name=$(basename "$unit")
if [ -f "$unit" ]; then
  # systemd-analyze sees the package's root with the system's own units beside the service,
  # and the package's manual page,
  unit_root=$scratch/unit-root
  cp -a "$root" "$unit_root"
  cp -an /lib/systemd/system/. "$unit_root/lib/systemd/system/"
  # and the shell that every Debian system has (its ExecCondition runs one).
  mkdir -p "$unit_root/bin"
  cp -L /bin/sh "$unit_root/bin/sh"
  verified=$(MANPATH=$unit_root/usr/share/man \
    systemd-analyze verify --root="$unit_root" "$unit_root/lib/systemd/system/$unit_name" 2>&1) &&
    verify_status=0 || verify_status=$?
  [ -z "$verified" ] || printf '%s\n' "$verified" | sed 's/^/       /'
  check "systemd-analyze verify accepts $unit_name, and says nothing" \
    test "$verify_status" -eq 0 -a -z "$verified"
  exposure=$(systemd-analyze security --offline=yes --root="$unit_root" \
    "lib/systemd/system/$unit_name" 2>/dev/null | sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p')
  echo "       systemd-analyze security: exposure ${exposure:-unknown} of 10"
  check "systemd-analyze security rates $unit_name at most 1.5 of 10" \
    awk -v level="${exposure:-99}" 'BEGIN { exit !(level <= 1.5) }'
  for setting in DynamicUser=yes SupplementaryGroups=lp PrivateNetwork=yes ProtectSystem=strict \
    NoNewPrivileges=yes Restart=on-failure; do
    check "$unit_name: $setting" grep -qx "$setting" "$unit"
  done
  check "$unit_name runs the station" grep -Eq "^ExecStart=/usr/bin/$terminal --station( |\$)" "$unit"
  config=$(sed -n 's/^EnvironmentFile=-\{0,1\}//p' "$unit")
  check "its configuration ${config:-(none)} is under /etc and names the image" \
    grep -q '^IMAGE=/' "$root/etc/${config#/etc/}"
  check "and is a conffile" grep -qx "$config" <(dpkg-deb -I "$terminal_deb" conffiles)
  check "the package enables no service" \
    test -z "$(find "$root/etc" -path '*/systemd/*' 2>/dev/null)"
  dpkg-deb -e "$terminal_deb" "$scratch/control"
  # Their commands, without comments.
  scripts=$(sed 's/^ *#.*//' "$scratch/control/postinst" "$scratch/control/prerm" "$scratch/control/postrm")
  check "its maintainer scripts start nothing (a running station is restarted, try-restart)" \
    lacks '(deb-systemd-invoke|systemctl)( [^ ]+)* (start|restart|enable|reenable)( |$)' "$scripts"
  # shellcheck disable=SC2016  # awk's own fields
  check "and enable only a station that was enabled before (its new links)" \
    awk '/(^| )enable( |$)/ && previous !~ /was-enabled/ { bad = 1 } { previous = $0 } END { exit bad }' \
    <<<"$scripts"
fi
for package in "$terminal_package" "$dialog_package"; do
  doc=$usr/share/doc/$package
  check "$package: a machine-readable copyright file" \
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
  check "$package: a changelog of version $version" \
    grep -Fq "$package ($version)" <<<"$(zcat "$doc/changelog.gz" | head -n 1)"
done

# The menu entry and the AppStream data, installed where the desktop looks for them.
entries=("$usr"/share/applications/*.desktop)
check "one menu entry in share/applications" test "${#entries[@]}" -eq 1 -a -f "${entries[0]}"
entry=${entries[0]}
for line in "Exec=$dialog" "Icon=$terminal"; do
  check "the menu entry says $line" grep -qx "$line" "$entry"
done
check "desktop-file-validate accepts the menu entry" quietly desktop-file-validate "$entry"
# A menu lists entries by name: the English one, as the Chinese one, says what the program does.
name=$(sed -n 's/^Name=//p' "$entry")
check "the menu entry's English name says more than the program's name ($name)" \
  test -n "$name" -a "$name" != "$terminal" -a "$name" != "$dialog"
check "the dialog's AppStream name is the menu entry's" \
  grep -qF "<name>$name</name>" "$usr/share/metainfo/$(basename "$entry" .desktop).metainfo.xml"
for metainfo in "$usr"/share/metainfo/*.metainfo.xml; do
  check "appstreamcli accepts $(basename "$metainfo")" \
    quietly appstreamcli validate --no-net --no-color "$metainfo"
done
check "the dialog's AppStream data launches the menu entry" \
  grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" \
  "$usr/share/metainfo/$(basename "$entry" .desktop).metainfo.xml"
for size in 16 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$terminal.png
  check "the ${size}px icon is ${size}x${size}" \
    says "${size}x${size}" identify -format '%wx%h' "$icon"
done

# Both programs as Debian's hardening check sees them: position independent, stack protected,
# fortified, full RELRO with immediate binding. Its control-flow check reads the property note of
# the whole link, which Debian 12's C library start files, built without that protection, take
# away; that our own code carries it is checked on the tree's object files instead.
for program in "$terminal" "$dialog"; do
  status=0
  hardening-check --nocfprotection "$usr/bin/$program" >"$scratch/hardening" 2>&1 || status=$?
  sed 's/^/       hardening-check: /' "$scratch/hardening"
  check "$program: hardening-check passes" test "$status" -eq 0
done
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  # The objects the tree compiles now, as its compilation database names them.
  mapfile -t objects < <(python3 -c '
import json, os, shlex, sys
for entry in json.load(open(sys.argv[1])):
    words = shlex.split(entry["command"])
    print(os.path.join(entry["directory"], words[words.index("-o") + 1]))
' "$tree/compile_commands.json")
  unmarked=()
  for object in "${objects[@]}"; do
    readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' || unmarked+=("$(basename "$object")")
  done
  check "the tree's objects (${#objects[@]}) are built with control-flow protection${unmarked[*]:+ (not: ${unmarked[*]})}" \
    test "${#objects[@]}" -gt 0 -a "${#unmarked[@]}" -eq 0
fi

# The terminal program loads no GUI library, and both programs start from the scratch root.
needed=$(readelf -d "$usr/bin/$terminal" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "       $terminal needs: $(tr '\n' ' ' <<<"$needed")"
check "$terminal names no GUI library among its NEEDED" lacks "$gui" "$needed"
check "$terminal tells its version" \
  says "$terminal $version" "$usr/bin/$terminal" --version
check "$dialog tells its version without a display" \
  says "$dialog $version" env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$dialog" --version
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$terminal" >/dev/null 2>&1 </dev/null || status=$?
check "without a file or a desktop $terminal exits with the usage status (got $status)" test "$status" -eq 2
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/$dialog" >/dev/null 2>&1 </dev/null || status=$?
check "without a desktop $dialog exits with the same usage status (got $status)" test "$status" -eq 2

# The manual pages render, found by man as a user finds them: the English one in no locale at
# all, the Chinese one for zh_CN; each names every option and every exit status that --help
# names in that language; their NAME lines are plain text, as whatis reads them.
render() {  # render LOCALE [MAN ARGUMENTS...]: the page as text, wide enough that no line wraps
  local locale=$1
  shift
  env -u LANGUAGE -u LC_MESSAGES LC_ALL="$locale" MANWIDTH=400 MANPATH="$usr/share/man" \
    man --warnings "$@" 2>"$scratch/man-warnings" | sed 's/.\x08//g'
}
for program in "$terminal" "$dialog"; do
  render C "$program" >"$scratch/$program.C.txt"
  check "man $program renders in the C locale without warnings" \
    test -s "$scratch/$program.C.txt" -a ! -s "$scratch/man-warnings"
  render zh_CN.UTF-8 -L zh_CN "$program" >"$scratch/$program.zh_CN.txt"
  check "man -L zh_CN $program renders without warnings" \
    test -s "$scratch/$program.zh_CN.txt" -a ! -s "$scratch/man-warnings"
  check "man -L zh_CN $program is the Chinese page" \
    grep -q '退出状态\|选项' "$scratch/$program.zh_CN.txt"
  for page in "$usr/share/man/man1/$program.1.gz" "$usr/share/man/zh_CN/man1/$program.1.gz"; do
    # In a UTF-8 locale whatever the caller's: in none, lexgrog ends the line at its first
    # character beyond ASCII.
    whatis_line=$(LC_ALL=C.UTF-8 lexgrog "$page" | sed -n 's/^[^:]*: "\(.*\)"$/\1/p')
    check "whatis reads \"$whatis_line\" from ${page#"$usr"/}" \
      grep -qx -- "$program - [^:\\]*[^:\\ ]" <<<"$whatis_line"
  done
done
section() {  # section HEADING PAGE: the section's lines, up to the next heading
  awk -v heading="$1" '$0 == heading { inside = 1; next } /^[^ ]/ { inside = 0 } inside' "$2"
}
# What a Debian user looks for besides the options: the language variables in ENVIRONMENT, where
# the package put its configuration, unit and rule in FILES, and under SEE ALSO no page that the
# package does not ship or depend on.
for locale in C zh_CN; do
  case $locale in
    C) environment=ENVIRONMENT files=FILES see_also='SEE ALSO' ;;
    *) environment=环境 files=文件 see_also=参见 ;;
  esac
  for program in "$terminal" "$dialog"; do
    page=$scratch/$program.$locale.txt
    text=$(section "$environment" "$page")
    missing=()
    for variable in LANGUAGE LC_ALL LC_MESSAGES LANG DISPLAY WAYLAND_DISPLAY; do
      grep -Eq "(^|[ ,])$variable(,|\$| )" <<<"$text" || missing+=("$variable")
    done
    check "man $program ($locale): $environment names the language and desktop variables${missing[*]:+ (missing: ${missing[*]})}" \
      test -n "$text" -a "${#missing[@]}" -eq 0
  done
  page=$scratch/$terminal.$locale.txt
  mapfile -t named < <(section "$files" "$page" | sed -n 's|^ \{1,\}\(/[^ ]*\)$|\1|p')
  shipped=()
  for path in "${named[@]}"; do
    [ -f "$root$path" ] && shipped+=("$path")
  done
  check "man $terminal ($locale): $files names the station's configuration, its unit and the udev rule, where the package puts them (${named[*]})" \
    test "${#named[@]}" -eq 3 -a "${#shipped[@]}" -eq 3 -a "${named[0]}" = "$config" \
    -a "${named[1]}" = "/lib/systemd/system/$unit_name" -a "${named[2]}" = "${rule#"$root"}"
  text=$(section "$see_also" "$page")
  check "man $terminal ($locale): $see_also names the dialog's package" grep -Fq "$dialog_package" <<<"$text"
  check "man $terminal ($locale): $see_also names no page of the dialog's" lacks "$dialog ?\(1\)" "$text"
done

for locale in C zh_CN.UTF-8; do
  page=$scratch/$terminal.${locale%%.*}.txt
  env -u LANGUAGE -u LC_MESSAGES LC_ALL="$locale" "$usr/bin/$terminal" --help >"$scratch/help"
  # An option's value follows it after a blank, or joined in brackets when it may be left out.
  mapfile -t options < <(sed -n 's/^  \(-[[:alnum:]]\), \(--[[:alnum:]-]*\)[ [].*/\1\n\2/p' "$scratch/help")
  # The numbers are right-aligned: a blank more before those of one digit.
  mapfile -t statuses < <(sed -n 's/^ \+\([0-9]\+\)  \(.*\)$/\1 \2/p' "$scratch/help")
  check "--help in $locale names options (${#options[@]}) and statuses (${#statuses[@]})" \
    test "${#options[@]}" -gt 0 -a "${#statuses[@]}" -gt 0
  missing=()
  for option in "${options[@]}"; do
    grep -Eq -- "(^|[ ,])$option(,|\$| |\[)" "$page" || missing+=("$option")
  done
  for row in "${statuses[@]}"; do
    number=${row%% *}
    meaning=${row#* }
    grep -Eq "^ +$number +" "$page" && grep -Fq "$meaning" "$page" || missing+=("status $number")
  done
  check "the $locale manual page names every option and status of --help${missing[*]:+ (missing: ${missing[*]})}" \
    test "${#missing[@]}" -eq 0
  # The dialog's page: the options it takes, and the statuses its --help names.
  page=$scratch/$dialog.${locale%%.*}.txt
  env -u LANGUAGE -u LC_MESSAGES LC_ALL="$locale" "$usr/bin/$dialog" --help >"$scratch/dialog-help"
  mapfile -t dialog_statuses < <(sed -n 's/^ \+\([0-9]\+\)  \(.*\)$/\1 \2/p' "$scratch/dialog-help")
  missing=()
  for option in --verbose --help --version; do
    grep -Eq -- "(^|[ ,])$option(,|\$| |\[)" "$page" || missing+=("$option")
  done
  for row in "${dialog_statuses[@]}"; do
    number=${row%% *}
    meaning=${row#* }
    grep -Eq "^ +$number +" "$page" && grep -Fq "$meaning" "$page" || missing+=("status $number")
  done
  check "the $locale page of $dialog names its options and the statuses (${#dialog_statuses[@]}) of its --help${missing[*]:+ (missing: ${missing[*]})}" \
    test "${#dialog_statuses[@]}" -gt 0 -a "${#missing[@]}" -eq 0
done
# The Linux page's table of exit statuses is the program's.
documented=$(sed -n 's/^| \([0-9]\+\) | .*/\1/p' "$(dirname "$0")/../../docs/linux.md" | tr '\n' ' ')
told=$(printf '%s\n' "${statuses[@]%% *}" | tr '\n' ' ')
check "docs/linux.md lists the exit statuses of --help ($told)" test "$documented" = "$told"

# The completion offers every option.
completion=$usr/$completions/$terminal
check "the completion is valid bash" bash -n "$completion"
offered=$(
  # shellcheck disable=SC1090
  source "$completion"
  function=$(complete -p "$terminal" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
  COMP_WORDS=("$terminal" -)
  COMP_CWORD=1
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}"
)
missing=()
for option in "${options[@]}"; do
  grep -qx -- "$option" <<<"$offered" || missing+=("$option")
done
check "the completion offers every option${missing[*]:+ (missing: ${missing[*]})}" \
  test "${#missing[@]}" -eq 0
exit $failed
