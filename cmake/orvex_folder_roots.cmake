# Each library exposes only its own folder. orvex_expose_folder(target folder) gives target a
# public include root in the build tree that holds one link, folder -> the source folder, so that
# "archive/archive.h" is found by the archive's sources and by what links orvex_archive, and by
# nothing else: a source that includes a header of a library it does not link fails to compile,
# which keeps every layer from including the layers above it. Tests and benchmarks see the
# whole tree (tests/support's orvex_test_support, bench/), since they reach into any layer.
function(orvex_expose_folder target folder)
    set(root ${PROJECT_BINARY_DIR}/folder-roots/${folder})
    set(link ${root}/${folder})
    if(NOT IS_SYMLINK ${link})
        get_filename_component(parent ${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
