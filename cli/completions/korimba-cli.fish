# fish completion for korimba-cli: its options; files and folders for each
# PATH (fish's default) and for the FILE of -o, --files-from and --settings.

complete -c korimba-cli -s o -l output -r -F -d 'Write to FILE ("-": standard output)'
complete -c korimba-cli -l files-from -r -F -d 'Take more PATHs from FILE, one per line ("-": stdin)'
complete -c korimba-cli -s 0 -l null -d 'The PATHs of --files-from end in a NUL byte'
complete -c korimba-cli -l html -d 'Write the HTML list'
complete -c korimba-cli -l m3u -d 'Write the M3U playlist'
complete -c korimba-cli -l days -x -d 'Take files written in the last N days (default 1000)'
complete -c korimba-cli -l settings -r -F -d 'Read the settings from FILE (never written)'
complete -c korimba-cli -s q -l quiet -d 'Print nothing on success'
complete -c korimba-cli -s h -l help -d 'Show the help'
complete -c korimba-cli -l version -d 'Show the version'
