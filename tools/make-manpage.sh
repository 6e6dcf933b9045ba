#!/bin/sh
# Makes a program's manual page from its own help text with help2man, so that the page says
# what the program says. The build runs it after building the programs:
#
#   make-manpage.sh cli   OUT.1.gz VERSION build/bin/korvanta-cli
#   make-manpage.sh board OUT.1.gz VERSION build/bin/korvanta-board
#   make-manpage.sh gui   OUT.1.gz VERSION resources/korvanta-usage.txt
#
# cli: the page of `korvanta-cli --help`, with the synopsis and the help of every command the
# general help lists (`korvanta-cli COMMAND --help`, less the blocks the general help holds
# already). board: `korvanta-board --help`. gui: the window program takes no --help; its text
# is kept in a file beside the help document.
set -eu

kind=$1
out=$2
version=$3
source=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The section headings of a help text that help2man does not know by name become sections
# of their own ("*Exit status*"); the first block of options becomes the OPTIONS section.
sections() {
  sed -e 's/^Exit status:$/*Exit status*/' -e 's/^Options of every command:$/Options:\n&/'
}

case $kind in
cli)
  name=korvanta-cli
  description="the Korvanta PIC programmer from the command line"
  general=$("$source" --help)
  # The examples (runs and their output) go to the page as they are, lines kept: help2man would
  # take their indented lines for lists.
  printf '%s\n' "$general" | sed -n '/^Examples:$/,/^$/p' | sed -e '1d' -e '/^$/d' -e 's/^  //' \
    -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\&&/" >"$work/examples.txt"
  general=$(printf '%s\n' "$general" | sed '/^Examples:$/,/^$/d')
  commands=$(printf '%s\n' "$general" | sed -n '/^Commands:$/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
  [ -n "$commands" ] || { echo "make-manpage.sh: no commands in $source --help" >&2; exit 1; }
  # Headings of the general help: the blocks of a command's help that start with one are
  # left out (the page has them once).
  headings=$(printf '%s\n' "$general" | sed -n 's/^\([A-Z][^:]*:\)$/\1/p')
  {
    printf '%s\n' "$general" | sed -n '1p'
    # Each command's synopsis, its continuation lines joined to it (help2man takes one line each).
    for c in $commands; do
      "$source" "$c" --help | sed -n '1,/^$/p' | sed '/^$/d' | tr '\n' ' ' |
        sed -e 's/  */ /g' -e 's/ $//' -e 's/^Usage: /   or: /'
      echo
    done
    printf '%s\n' "$general" | sed '1d' | sections | sed '/^\*Exit status\*$/,$d'
    echo
    echo '*Commands*'
    for c in $commands; do
      echo "$c:"
      "$source" "$c" --help | sed '1,/^$/d' | HEADINGS=$headings awk '
        BEGIN { n = split(ENVIRON["HEADINGS"], h, "\n"); first = 1 }
        /^$/ { skip = 0; first = 1; print; next }
        first { first = 0; for (i = 1; i <= n; i++) if (index($0, h[i]) == 1) skip = 1 }
        !skip { print "  " $0 }
        ' | cat -s
      echo
    done
    printf '%s\n' "$general" | sections | sed -n '/^\*Exit status\*$/,$p'
  } >"$work/help.txt"
  ;;
board)
  name=korvanta-board
  description="the simulated Korvanta programmer board on a pseudo-terminal or the network"
  # The usage's second line is a synopsis line of its own ("or:", as help2man reads it).
  "$source" --help | sed 's/^       korvanta-board /   or: korvanta-board /' | sections >"$work/help.txt"
  ;;
gui)
  name=korvanta
  description="control program for the Tarn RT serial-port PIC programmer boards"
  sections <"$source" >"$work/help.txt"
  ;;
*)
  echo "make-manpage.sh: unknown kind $kind" >&2
  exit 2
  ;;
esac

# The other two programs.
see=
for other in korvanta korvanta-cli korvanta-board; do
  [ "$other" = "$name" ] && continue
  see="$see${see:+,\n}.BR $other (1)"
done
printf '[SEE ALSO]\n%b\n' "$see" >"$work/see-also.h2m"
if [ -s "$work/examples.txt" ] 2>/dev/null; then
  { printf '[EXAMPLES]\n.nf\n'; cat "$work/examples.txt"; printf '.fi\n'; } >>"$work/see-also.h2m"
fi

# help2man asks a program for its help: this one prints the text made above.
printf '#!/bin/sh\nexec cat "%s"\n' "$work/help.txt" >"$work/$name"
chmod +x "$work/$name"
"${HELP2MAN:-help2man}" --no-info --no-discard-stderr --section=1 --version-string="$version" \
  --name="$description" --include="$work/see-also.h2m" --output="$work/$name.1" "$work/$name"
gzip -9 -n -c "$work/$name.1" >"$out"
