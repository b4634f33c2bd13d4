# bash completion for hview: options, section numbers, and document names
# taken from hview's own listing, so that the two always agree.

# The suffix in force and the number of sections, from the verbose report
# of a listing that matches nothing (every header shows in verbose mode).
_hview_settings() {
  HLPPAGER=${HLPPAGER-true} command hview -v -l - $'\001' </dev/null 2>/dev/null |
    awk '/^HLPSUFF="/ { sub(/^HLPSUFF="/, ""); sub(/" \([a-z]+\)$/, ""); suffix = $0 }
         /^\[SECTION / { n++ }
         END { print n + 0; print suffix }'
}

# The documents whose names begin with a prefix, one per line. They are
# listed with an empty suffix, so that each name keeps its own: names of
# ten or more characters run into the next cell, and the suffix shows
# where each one ends.
_hview_names() {
  local section=$1 prefix=$2 suffix=$3
  HLPSUFF= HLPPAGER=${HLPPAGER-true} command hview -l "${section:--}" "$prefix" \
    </dev/null 2>/dev/null |
    awk -v suffix="$suffix" 'BEGIN { suffix = tolower(suffix); L = length(suffix) }
      NR > 2 && !/^\[SECTION / && NF {
        for (i = 1; i <= NF; i++) {
          w = tolower($i); n = length(w); s = 1
          while (s <= n) {
            e = n
            if (L > 0)
              for (k = s + 9; k <= n; k++)
                if (substr(w, k - L + 1, L) == suffix) { e = k; break }
            cell = substr(w, s, e - s + 1)
            if (length(cell) > L && substr(cell, length(cell) - L + 1) == suffix)
              print substr(cell, 1, length(cell) - L)
            s = e + 1
          }
        }
      }' | sort -u
}

_hview() {
  local cur=${COMP_WORDS[COMP_CWORD]} section= word i
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -[sS][eE][tT][uU][pP]) return ;;
      -[0-9]*) section=${word#-} ;;
      [1-9]*) [[ -z $section ]] && section=$word ;;
    esac
  done
  section=${section%%[!0-9]*}

  local IFS=$'\n'
  case $cur in
    -*)
      COMPREPLY=($(compgen -W $'-l\n-v\n-setup\n-' -- "$cur"))
      return
      ;;
    +*) return ;;
  esac
  local settings count suffix
  settings=$(_hview_settings)
  count=${settings%%$'\n'*}
  suffix=${settings#*$'\n'}
  [[ $settings == *$'\n'* ]] || suffix=
  COMPREPLY=($(_hview_names "$section" "$cur" "$suffix"))
  if [[ -z $section && $cur =~ ^[0-9]*$ && $count -gt 0 ]]; then
    COMPREPLY+=($(compgen -W "$(seq 1 "$count")" -- "$cur"))
  fi
}
complete -F _hview hview
