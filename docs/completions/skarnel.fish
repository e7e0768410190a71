# fish completion for skarnel: commands, their options, files (.zqk files for decrypt).
set -l commands encrypt decrypt check verify text raw key help
complete -c skarnel -f
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a encrypt -d 'Encrypt plain files'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a decrypt -d 'Decrypt .zqk files'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a check -d 'Plain, encrypted or bad version'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a verify -d 'Would each file decrypt?'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a text -d 'Text messages'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a raw -d 'The bare stream cipher'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a key -d 'Judge or make a key'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -a help -d 'Help of a command'
complete -c skarnel -n "not __fish_seen_subcommand_from $commands" -F
complete -c skarnel -n "__fish_seen_subcommand_from encrypt check verify" -F
complete -c skarnel -n "__fish_seen_subcommand_from decrypt" -a "(__fish_complete_suffix .zqk)"
complete -c skarnel -n "__fish_seen_subcommand_from text" -n "not __fish_seen_subcommand_from encrypt decrypt check" -a "encrypt decrypt check"
complete -c skarnel -n "__fish_seen_subcommand_from raw" -n "not __fish_seen_subcommand_from encrypt decrypt" -a "encrypt decrypt"
complete -c skarnel -n "__fish_seen_subcommand_from key" -n "not __fish_seen_subcommand_from check new" -a "check new"

complete -c skarnel -s h -l help -d 'Show the help'
complete -c skarnel -s V -l version -d 'Show the version'
complete -c skarnel -l key-file -r -F -d 'Read the key from this file'
complete -c skarnel -l pcc-file -r -F -d 'Read the second key string (PCC) from this file'
complete -c skarnel -l ask-pcc -d 'Ask for the PCC at the terminal'
complete -c skarnel -l weak-key-ok -d 'No warning for a weak key'
complete -c skarnel -s r -l recursive -d 'Go through the directories named; links, empty files and folders skipped'
complete -c skarnel -s j -l jobs -x -d 'Work on N files at once'
complete -c skarnel -s o -l output -r -F -d 'Output file or directory'
complete -c skarnel -s c -l stdout -d 'Write to standard output'
complete -c skarnel -l ext -x -d 'Extension to store for standard input'
complete -c skarnel -s f -l force -d 'Replace outputs that exist'
complete -c skarnel -s u -l update -d 'Skip inputs whose outputs are up to date'
complete -c skarnel -l long-names -d 'Name encrypted files after their whole names'
complete -c skarnel -l volume-size -x -d 'Cut files larger than SIZE into volumes'
complete -c skarnel -n "__fish_seen_subcommand_from encrypt" -l volumes -d 'Cut standard input into volumes as it arrives'
complete -c skarnel -l replace -d 'Remove each source once its output is complete'
complete -c skarnel -s i -l input -r -F -d 'Read this file'
complete -c skarnel -s q -l quiet -d 'Quiet'
complete -c skarnel -l progress -d 'Show the progress bar also off a terminal'
complete -c skarnel -l json -d 'One JSON object a line'
complete -c skarnel -l length -x -d 'Characters in a new key'
complete -c skarnel -l pcc -d 'Make a second key string too'
complete -c skarnel -l show -d 'Print a new key on a terminal'
