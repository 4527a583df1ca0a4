# The names, addresses and places the installed files and the Debian package share.
set(ORVEX_APP_ID org.example.orvex.Decoder)
set(ORVEX_PACKAGE_NAME orvex-decoder)
set(ORVEX_HOMEPAGE https://orvex.example.org/)
set(ORVEX_DEVELOPER QA2LOR)
set(ORVEX_MAINTAINER "ORVEX decoder maintainers <maintainers@orvex.example.org>")
# No licence has been chosen for the program yet: until one is, the metadata and the copyright
# file say so rather than claim one.
set(ORVEX_PROJECT_LICENSE LicenseRef-proprietary)
# The icon sizes tools/make_images draws into resources/icons/, besides scalable.svg.
set(ORVEX_ICON_SIZES 16 24 32 48 64 128 256)

# bash-completion's own folder for completions when it is installed, else the usual one; kept
# relative to the install prefix so that the package's prefix applies.
set(ORVEX_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_get_variable(completions_dir bash-completion completionsdir)
    pkg_get_variable(completions_prefix bash-completion prefix)
    if(completions_dir AND completions_prefix AND completions_dir MATCHES "^${completions_prefix}/(.+)$")
        set(ORVEX_BASH_COMPLETION_DIR ${CMAKE_MATCH_1})
    endif()
    unset(completions_dir)
    unset(completions_prefix)
endif()

# orvex_rfc2822_date(YYYY-MM-DD out): the date as Debian changelogs write it, at noon UTC.
function(orvex_rfc2822_date iso out)
    if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "not a YYYY-MM-DD date: '${iso}'")
    endif()
    set(day_text ${CMAKE_MATCH_3})
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    # Sakamoto's weekday rule: 0 is Sunday.
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${index} month_name)
    set(${out} "${weekday_name}, ${day_text} ${month_name} ${year} 12:00:00 +0000" PARENT_SCOPE)
endfunction()
