# Each library exposes only its own folder. orvex_expose_folder(target folder) gives target a
# public include root in the build tree that holds one link, folder -> the source folder, so that
# "archive/archive.h" is found by the archive's sources and by what links orvex_archive, and by
# nothing else: a source that includes a header of a library it does not link fails to compile,
# which keeps every layer from including the layers above it.
# orvex_expose_folder(target folder HEADERS headers...) exposes only those headers of the folder
# (links to each in the public root); the library's own sources still see the whole folder, so
# its other headers are its own. Tests and benchmarks see the whole tree (tests/support's
# orvex_test_support, bench/), since they reach into any layer.
function(orvex_expose_folder target folder)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    if(ARG_HEADERS)
        set(root ${PROJECT_BINARY_DIR}/folder-roots/${target})
        file(REMOVE_RECURSE ${root})
        file(MAKE_DIRECTORY ${root}/${folder})
        foreach(header IN LISTS ARG_HEADERS)
            if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${header})
                message(FATAL_ERROR "orvex_expose_folder(${target}): no ${folder}/${header}")
            endif()
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
        endforeach()
        target_include_directories(${target} PUBLIC ${root})
        set(scope PRIVATE)
    else()
        set(scope PUBLIC)
    endif()
    set(root ${PROJECT_BINARY_DIR}/folder-roots/${folder})
    set(link ${root}/${folder})
    if(NOT IS_SYMLINK ${link})
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()
