# bash completion for skarnel: commands, their options, files (.zqk files for decrypt).
_skarnel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" sub="" i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --key-file | --pcc-file | -o | --output | -i | --input | -j | --jobs | --length | --ext | --volume-size)
        ((i++)) ;;
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=$word
        elif [[ -z $sub && $command =~ ^(text|raw|key|help)$ ]]; then
          sub=$word
        fi
        ;;
    esac
  done

  case $prev in
    --key-file | --pcc-file | -o | --output | -i | --input)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -j | --jobs | --length | --ext | --volume-size)
      COMPREPLY=()
      return
      ;;
  esac

  local files="-r --recursive -j --jobs -o --output -c --stdout --ext -f --force -u --update --replace"
  local keys="--key-file --pcc-file --ask-pcc"
  local chatter="-q --quiet --progress"
  local stream="-i --input -o --output -f --force"
  local options="" words=""
  case $command/$sub in
    /) words="encrypt decrypt check verify text raw key help"
      options="$files --long-names --volume-size $keys --weak-key-ok $chatter -h --help -V --version --verbose" ;;
    encrypt/) options="$files --long-names --volume-size --volumes $keys --weak-key-ok $chatter -h --help" ;;
    decrypt/) options="$files $keys $chatter -h --help" ;;
    check/) options="-r --recursive --json -q --quiet -h --help" ;;
    verify/) options="-r --recursive -j --jobs $keys --json -q --quiet --progress -h --help" ;;
    text/) words="encrypt decrypt check" ;;
    raw/) words="encrypt decrypt" ;;
    key/) words="check new" ;;
    help/) words="encrypt decrypt check verify text raw key" ;;
    text/encrypt | raw/encrypt) options="$stream $keys --weak-key-ok $chatter -h --help" ;;
    text/decrypt | raw/decrypt) options="$stream $keys $chatter -h --help" ;;
    text/check) options="-i --input --json -q --quiet -h --help" ;;
    key/check) options="--key-file --json -q --quiet -h --help" ;;
    key/new) options="-o --output -f --force --length --pcc --show -h --help" ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -n $words ]]; then
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
    [[ -z $command ]] && COMPREPLY+=($(compgen -f -- "$cur"))
  elif [[ $command == decrypt ]]; then
    COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[zZ][qQ][kK]' -- "$cur"))
  elif [[ $command =~ ^(encrypt|check|verify)$ || -z $sub ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  else
    COMPREPLY=()
  fi
}
complete -o filenames -o bashdefault -F _skarnel skarnel
