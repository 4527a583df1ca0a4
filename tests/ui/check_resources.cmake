# Redraws the photograph and the icons and fails when they differ from the committed files, or when
# either side has a file the other lacks. Images are compared as decoded pixels, within the small
# tolerance of tools/make_images/image_compare.h: Qt draws a pixel or two differently on other
# processors. The SVG document must be the same bytes.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${TOOL} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed: ${status}")
endif()
file(GLOB_RECURSE drawn RELATIVE ${OUTPUT} ${OUTPUT}/*)
file(GLOB committed RELATIVE ${RESOURCES} ${RESOURCES}/*.jpg ${RESOURCES}/*.png ${RESOURCES}/icons/*)
list(SORT drawn)
list(SORT committed)
if(NOT drawn STREQUAL committed)
    message(FATAL_ERROR "resources/ holds ${committed}\nbut tools/make_images draws ${drawn}: run orvex-make-images resources")
endif()
foreach(name ${drawn})
    if(name MATCHES "\\.(png|jpg)$")
        execute_process(COMMAND ${TOOL} --compare ${OUTPUT}/${name} ${RESOURCES}/${name} RESULT_VARIABLE differ)
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${RESOURCES}/${name}
                        RESULT_VARIABLE differ)
    endif()
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "resources/${name} is not what tools/make_images draws: run orvex-make-images resources")
    endif()
endforeach()
