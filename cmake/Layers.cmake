# The layers as targets: the core, the platform layer and each backend. A
# layer's include root holds a link to its own folder and nothing else, so a
# source sees only the layers its target links; and before a layer is
# compiled, every #include in its folder is checked against the layers it may
# use, which also catches a path that climbs out of the folder.

set(STREICHER_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake)

# streicher_layer(<target> <folder under src> [SEALED [USES <folder>...]]):
# a sealed layer includes only the standard library, its own folder and the
# folders it USES.
function(streicher_layer target folder)
    cmake_parse_arguments(PARSE_ARGV 2 layer "SEALED" "" "USES")
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    # A layer of headers alone is an interface library, whose users take its
    # include root.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()

    if(NOT layer_SEALED)
        return()
    endif()
    file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    set(dependencies ${files})
    set(allowed ${folder} ${layer_USES})
    # Lists travel to the script with "|" between items, not CMake's ";".
    string(REPLACE ";" "|" files "${files}")
    string(REPLACE ";" "|" allowed "${allowed}")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" "-DALLOWED=${allowed}"
                -P ${STREICHER_CHECK_INCLUDES}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${dependencies} ${STREICHER_CHECK_INCLUDES}
        COMMENT "Checking the includes of ${folder}"
        VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
endfunction()
