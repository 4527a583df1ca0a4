# options_in_help PROGRAM: prints the options PROGRAM's --help names (-x and --long-name), one a line.
# Sourced by the checks that must stay in step with the help.
options_in_help()
{
    "$1" --help | tr -s ' ,[]|=\t' '\n' | grep -E '^--?[[:alnum:]][[:alnum:]-]*$' | sort -u
}
