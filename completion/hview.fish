# fish completion for hview: options, section numbers, and document names
# taken from hview's own names-only listing, so that the two always agree.

# The section given on the line so far, if any; fails after -setup, -h and
# the like, and when the word being completed is the phrase of -k or -o or
# the words of -f.
function __hview_section
    set -l section
    set -l words (commandline -opc)
    set -l skip 0
    for word in $words[2..-1]
        if test $skip = 1
            set skip 0
            continue
        end
        if string match -qr '^(-[sS][eE][tT][uU][pP]|-[hH]|--help|--version)$' -- $word
            return 1
        else if string match -qr '^-[0-9]' -- $word
            set section (string sub -s 2 -- $word)
        else if string match -qr '^-.*[kKoOfF]' -- $word
            set skip 1
        else if string match -qr '^[1-9]' -- $word; and test -z "$section"
            set section $word
        end
    end
    test $skip = 1; and return 1
    string replace -r '[^0-9].*' '' -- $section
    return 0
end

# The names that begin with what is typed, then the section numbers.
function __hview_arguments
    set -l section (__hview_section); or return
    set -l cur (commandline -ct)
    # Options and line numbers are not names.
    string match -qr '^[-+]' -- $cur; and return
    set -q HLPPAGER; or set -lx HLPPAGER true
    set -l given $section
    test -n "$given"; or set given -
    # "NAME TAB PATH" per document, whatever the suffix and however long the name.
    command hview -b $given $cur </dev/null 2>/dev/null | string replace -r '\t.*' '' | sort -u
    if test -z "$section"; and string match -qr '^[0-9]*$' -- $cur
        set -l count (command hview -v -l - \x01 </dev/null 2>/dev/null | string match -r '^\[SECTION ' | count)
        test $count -gt 0; and seq 1 $count
    end
end

complete -c hview -f -a '(__hview_arguments)'
complete -c hview -o l -d 'list the documents'
complete -c hview -o b -d 'names only: NAME, a tab, PATH'
complete -c hview -o k -x -d 'search the documents for a phrase'
complete -c hview -o o -x -d 'search, then page each matching document at its hit'
complete -c hview -o f -x -d 'the documents that answer the words, best first'
complete -c hview -o a -d "the name's document in every section"
complete -c hview -o d -d 'one line a document with its description'
complete -c hview -o v -d 'report the settings'
complete -c hview -o h -d 'help'
complete -c hview -l help -d 'help'
complete -c hview -l version -d 'the version line'
complete -c hview -o setup -d 'store the settings in the executable'
