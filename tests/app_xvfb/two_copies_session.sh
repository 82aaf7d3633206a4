#!/bin/bash
# Two copies of the program on one data file, on a desktop with a window
# manager, driven with real keys. A opens the file, adds a record and
# closes it (written back); B, which opened the file before, adds another
# and closes: B is asked. "Zrušit" keeps B's table open and the file as A
# wrote it; "Uložit jako..." writes B's records to another file and leaves
# A's file alone. Then A changes the file again while B has it open with a
# new record, and B quits: "Zrušit" keeps the program running, "Přepsat"
# writes B's table over the file and ends it.
# Usage: two_copies_session.sh SORVAMET. Exit 77 (skipped) without the tools,
# except under CI (CI=true), where a missing tool fails the test.
set -u
SORVAMET=$(realpath "$1")
. "$(dirname "$0")/../tools/xvfb_session.sh" xdotool

data="$work/kody.xml"
copy="$work/kopie.xml"
printf '%s' '<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>'\
'<FIELD attrname="id" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>'\
'<FIELD attrname="kod" fieldtype="string" required="true" WIDTH="50"/>'\
'<FIELD attrname="pole1" fieldtype="string" WIDTH="50"/><FIELD attrname="pole2" fieldtype="string" WIDTH="50"/>'\
'<FIELD attrname="pole3" fieldtype="string" WIDTH="50"/><FIELD attrname="pole4" fieldtype="string" WIDTH="50"/>'\
'</FIELDS><PARAMS AUTOINCVALUE="2"/></METADATA><ROWDATA><ROW id="1" kod="100"/></ROWDATA></DATAPACKET>' >"$data"

cd "$work" || fail "no work folder"
"$SORVAMET" >"$work/a.log" 2>&1 &
pidA=$!
"$SORVAMET" >"$work/b.log" 2>&1 &
pidB=$!
# The session's own cleanup ends one program ($app); this ends the other.
trap 'end_child $pidA; end_child $pidB; cleanup' EXIT
# On a failure: the windows each program shows, which has the keyboard, and
# what the programs printed.
on_fail() {
    local id
    echo "active: $(xdotool getactivewindow 2>/dev/null), focus: $(xdotool getwindowfocus 2>/dev/null)"
    for id in $(xdotool search --all --onlyvisible --name . 2>/dev/null); do
        echo "window $id of $(xdotool getwindowpid "$id" 2>/dev/null): $(xdotool getwindowname "$id" 2>/dev/null)"
    done
    echo "A ($pidA):"; cat "$work/a.log"
    echo "B ($pidB):"; cat "$work/b.log"
    [ -n "${KEEP_WORK:-}" ] && import -window root "$work/failed.png" 2>/dev/null
}

# window PID TITLE: the visible window of that program with that title, or
# nothing when there is none. Fails when the search could not tell: a window
# destroyed while xdotool looks at it (a dialog of either program closing)
# ends the search with an X error and no windows, also when the one asked
# for is there.
window() {
    local found
    found=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>"$work/search.err")
    grep -q "X Error" "$work/search.err" && return 1
    printf '%s\n' "$found" | head -n 1
}
shown() { local id; id=$(window "$1" "$2") && [ -n "$id" ]; }
gone() { local id; id=$(window "$1" "$2") && [ -z "$id" ]; }
# Whether the program P's window TITLE is active and has the keyboard (a busy
# window manager marks a window active before it moves the input focus, and
# keys typed in between go to the window before); when not, asks the window
# manager for it again (it may pass over a request that comes while it is
# busy). The window is looked up each time, as a search may fail; without
# one nothing passes: while a dialog closes there is no active window and
# the focus is on the root, and xdotool prints nothing for either.
activated() {
    local id
    id=$(window "$1" "$2") && [ -n "$id" ] || return 1
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] &&
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
    xdotool windowactivate "$id" 2>/dev/null
    return 1
}
# The program P's window TITLE, once shown, gets the keyboard.
focus() {
    local p=$1 title=$2
    app=$p
    wait_until "$title of $p" shown "$p" "$title"
    wait_until "$title of $p active" activated "$p" "$title"
}
has() { grep -q "kod=\"$2\"" "$1"; }
lacks() { ! grep -q "kod=\"$2\"" "$1"; }
# A file dialog of program P titled TITLE answered with NAME, a file in the
# work folder, where the dialogs open (the programs start there), confirmed
# with Return. The name alone, as a user types it there: while a path is
# being typed, the dialog picks each folder named on the way in its list, and
# when the keys come before it has the keyboard it keeps them picked and
# opens the first of them instead of the file.
answer_file() {
    focus "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 10 "$3"
    xdotool key Return
    wait_until "$2 of $1 to close" gone "$1" "$2"
}
# Program P opens the data file.
open_data() {
    focus "$1" "Sorvamet Pro"
    xdotool key ctrl+o
    answer_file "$1" "Otevřít soubor" kody.xml
}
# Program P adds a record with CODE through the record dialog; the dialog
# calls the record "Editace aktuálního záznamu" once it is stored.
add_record() {
    focus "$1" "Sorvamet Pro"
    xdotool key Insert
    focus "$1" "Nový záznam"
    xdotool type --delay 10 "$2"
    xdotool key Return
    wait_until "record $2 stored by $1" shown "$1" "Editace aktuálního záznamu"
    xdotool key Escape
    wait_until "the record dialog of $1 to close" gone "$1" "Editace aktuálního záznamu"
}
# Program P is asked about the changed file and answers with KEY.
answer_question() {
    focus "$1" "Varování"
    xdotool key "$2"
    wait_until "the question of $1 to close" gone "$1" "Varování"
}

# Both windows first: the window manager gives the keyboard to a window as
# it appears, and keys meant for A would go to B's.
wait_until "A's window" shown "$pidA" "Sorvamet Pro"
wait_until "B's window" shown "$pidB" "Sorvamet Pro"
open_data "$pidA"
open_data "$pidB"
add_record "$pidA" 201
focus "$pidA" "Sorvamet Pro"
xdotool key ctrl+w
wait_until "A's record written back" has "$data" 201

add_record "$pidB" 302
focus "$pidB" "Sorvamet Pro"
xdotool key ctrl+w
answer_question "$pidB" alt+z
has "$data" 201 || fail "A's record is gone after Zrušit"
lacks "$data" 302 || fail "Zrušit wrote B's record"

# The table stayed open: closing asks again.
focus "$pidB" "Sorvamet Pro"
xdotool key ctrl+w
focus "$pidB" "Varování"
xdotool key alt+u
wait_until "the question of B to close" gone "$pidB" "Varování"
answer_file "$pidB" "Uložit jako ..." kopie.xml
wait_until "B's copy written" has "$copy" 302
lacks "$copy" 201 || fail "the copy holds A's record"
has "$data" 201 || fail "A's record is gone after Uložit jako"
lacks "$data" 302 || fail "Uložit jako wrote over A's file"

# B has the file open again with a new record when A changes it once more.
open_data "$pidB"
add_record "$pidB" 303
open_data "$pidA"
add_record "$pidA" 204
focus "$pidA" "Sorvamet Pro"
xdotool key ctrl+w
wait_until "A's second record written back" has "$data" 204

focus "$pidB" "Sorvamet Pro"
xdotool key ctrl+q
answer_question "$pidB" alt+z
kill -0 "$pidB" 2>/dev/null || fail "B ended although the question was cancelled"
has "$data" 204 || fail "A's second record is gone after Zrušit"
focus "$pidB" "Sorvamet Pro"
xdotool key ctrl+q
answer_question "$pidB" alt+p
app=$pidB
wait_exit
has "$data" 303 || fail "Přepsat did not write B's record"
lacks "$data" 204 || fail "Přepsat kept A's record"

focus "$pidA" "Sorvamet Pro"
xdotool key ctrl+q
app=$pidA
wait_exit
echo "ok"
