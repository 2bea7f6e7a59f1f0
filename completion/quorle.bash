# bash completion for quorle: the switch letters, and file names after /I and /O.
# A switch is a sign (/, - or +) and a letter in either case, and a file name
# follows its letter directly (/Iin.txt), so names are completed inside the word.
# A word without a sign is no switch (the program ignores it): nothing is offered.

# The text of a typed word as the shell will read it, backslash escapes and single
# or double quotes removed, into _quorle_text (a local of the caller). Never
# evaluated, so completing runs nothing the word holds.
_quorle_dequote() {
    local rest=$1 char quote=
    _quorle_text=
    while [[ -n $rest ]]; do
        char=${rest:0:1}
        rest=${rest:1}
        if [[ $quote == "'" ]]; then
            [[ $char == "'" ]] && quote= || _quorle_text+=$char
        elif [[ $char == '\' ]]; then
            _quorle_text+=${rest:0:1}
            rest=${rest:1}
        elif [[ $char == "$quote" ]]; then
            quote=
        elif [[ -z $quote && ($char == "'" || $char == '"') ]]; then
            quote=$char
        else
            _quorle_text+=$char
        fi
    done
}

_quorle() {
    local word=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    case $word in
    [/+-][IiOo]*)
        local switch=${word:0:2} _quorle_text name names
        _quorle_dequote "${word:2}"
        mapfile -t names < <(compgen -f -- "$_quorle_text")
        for name in "${names[@]}"; do
            [[ -d $name ]] && name+=/
            COMPREPLY+=("$switch$(printf '%q' "$name")")
        done
        # A directory is a step on the way: no space after it.
        if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == */ ]]; then
            compopt -o nospace
        fi
        ;;
    "" | [/+-])
        # Only the first switch of a letter counts, so letters given are not offered.
        local sign=${word:-/} given= letter i
        for ((i = 1; i < ${#COMP_WORDS[@]}; i++)); do
            ((i != COMP_CWORD)) && [[ ${COMP_WORDS[i]} == [/+-][IiOoRrDd]* ]] &&
                given+=${COMP_WORDS[i]:1:1}
        done
        for letter in I O R D; do
            [[ ${given^^} == *$letter* ]] || COMPREPLY+=("$sign$letter")
        done
        # An input or output letter is followed by its file name, not a space.
        if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == ?[IO] ]]; then
            compopt -o nospace
        fi
        ;;
    [/+-][RrDd])
        COMPREPLY=("$word")
        ;;
    esac
}
complete -F _quorle quorle quorle.exe
