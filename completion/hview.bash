# bash completion for hview: options, section numbers, and document names
# taken from hview's own names-only listing, so that the two always agree.

# The number of sections: every header shows in a verbose listing, even
# that of a name nothing matches.
_hview_section_count() {
  HLPPAGER=${HLPPAGER-true} command hview -v -l - $'\001' </dev/null 2>/dev/null |
    grep -c '^\[SECTION '
}

# The names of the documents that begin with a prefix, one per line: the
# names-only listing gives "NAME TAB PATH", whatever the suffix and however
# long the name.
_hview_names() {
  local section=$1 prefix=$2
  HLPPAGER=${HLPPAGER-true} command hview -b "${section:--}" "$prefix" </dev/null 2>/dev/null |
    cut -f 1 | sort -u
}

_hview() {
  local cur=${COMP_WORDS[COMP_CWORD]} section= word i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -[sS][eE][tT][uU][pP] | -[hH] | --help | --version) return ;;
      -[0-9]*) section=${word#-} ;;
      -*[kKoOfF]*) ((i++)) ;;  # the next word is the phrase (-k, -o) or the words (-f)
      [1-9]*) [[ -z $section ]] && section=$word ;;
    esac
  done
  # A phrase after -k or -o, or the words after -f, are the user's own.
  ((i > COMP_CWORD)) && return
  section=${section%%[!0-9]*}

  local IFS=$'\n'
  case $cur in
    -*)
      COMPREPLY=($(compgen -W $'-l\n-b\n-k\n-o\n-f\n-a\n-d\n-v\n-h\n--help\n--version\n-setup\n-' -- "$cur"))
      return
      ;;
    +*) return ;;
  esac
  COMPREPLY=($(_hview_names "$section" "$cur"))
  if [[ -z $section && $cur =~ ^[0-9]*$ ]]; then
    local count
    count=$(_hview_section_count)
    ((count > 0)) && COMPREPLY+=($(compgen -W "$(seq 1 "$count")" -- "$cur"))
  fi
}
complete -F _hview hview
