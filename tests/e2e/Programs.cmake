# The scenarios run over every program: the native build, and each Windows
# executable in STREICHER_WINDOWS_EXE (a list) under Wine, named by the
# STREICHER_E2E_PROGRAM the harness reads. Each executable has a Wine prefix of
# its own, made once before its runs; its runs take turns, since each stops
# the prefix's Wine server when it ends, while the two executables run side
# by side.
gtest_discover_tests(streicher_scenario_tests
    TEST_SUFFIX .native
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${STREICHER_E2E_PROPERTIES})

set(STREICHER_WINDOWS_EXE "" CACHE STRING "Windows builds of the program to run under Wine (a list of .exe paths)")
foreach(exe IN LISTS STREICHER_WINDOWS_EXE)
    # Named after the build folder, as in .build-win64.
    get_filename_component(build ${exe} DIRECTORY)
    get_filename_component(build ${build} NAME)
    set(prefix ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix-${build})
    add_test(NAME wine_prefix_${build}
             COMMAND env WINEPREFIX=${prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
                     sh -c "wineboot --init && wineserver --wait")
    set_tests_properties(wine_prefix_${build} PROPERTIES
        LABELS e2e FIXTURES_SETUP wine_${build} RESOURCE_LOCK wine_${build} TIMEOUT 120)

    gtest_discover_tests(streicher_scenario_tests
        TEST_SUFFIX .${build}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS e2e TIMEOUT 180 ENVIRONMENT "STREICHER_E2E_PROGRAM=env WINEPREFIX=${prefix} wine ${exe}"
                   FIXTURES_REQUIRED wine_${build} RESOURCE_LOCK wine_${build})
endforeach()
