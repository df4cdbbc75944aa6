# Runs a cross-built Windows program's tests under Wine. The build makes the
# Wine prefix once, before any test binary is listed under it; the tests
# share it, and a last step stops the Wine server they leave behind. The
# toolchain file gives the environment Wine runs in.

# The tests need no X server: Wine's null display driver gives them windows
# that take messages all the same.
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/wine-prefix/system.reg
    COMMAND env ${STREICHER_WINE_ENVIRONMENT} wineboot --init
    COMMAND env ${STREICHER_WINE_ENVIRONMENT} wine reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
    COMMAND env ${STREICHER_WINE_ENVIRONMENT} wineserver --wait
    COMMENT "Making the Wine prefix"
    VERBATIM)
add_custom_target(streicher_wine_prefix ALL DEPENDS ${CMAKE_BINARY_DIR}/wine-prefix/system.reg)

# "wineserver --kill" fails when no server is left; waiting then confirms it.
add_test(NAME wine_server_stop
         COMMAND sh -c "wineserver --kill; wineserver --wait")
set_tests_properties(wine_server_stop PROPERTIES
    ENVIRONMENT "${STREICHER_WINE_ENVIRONMENT}"
    FIXTURES_CLEANUP wine_server)

# Every test discovered from the test binaries of directory needs the
# prefix before it is listed and the server stopped after it has run.
function(streicher_run_tests_under_wine directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${directory}_under_wine.cmake)
    set(content "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            add_dependencies(${target} streicher_wine_prefix)
            string(APPEND content
                "if(${target}_TESTS)\n"
                "    set_tests_properties(\${${target}_TESTS} PROPERTIES FIXTURES_REQUIRED wine_server)\n"
                "endif()\n")
        endif()
    endforeach()
    file(WRITE ${script} "${content}")
    set_property(DIRECTORY ${directory} APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
