# The packages of each Windows executable in STREICHER_WINDOWS_EXE, under Wine.
# The zips' programs share one Wine prefix in the build folder, made once
# before them, and take turns, since each stops Wine's server when it ends.
if(NOT STREICHER_WINDOWS_EXE)
    return()
endif()

set(wine_prefix ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix)
add_test(NAME wine_e2e_prefix COMMAND env WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
                                      sh -c "wineboot --init && wineserver --wait")
set_tests_properties(wine_e2e_prefix PROPERTIES
    LABELS e2e FIXTURES_SETUP wine_e2e RESOURCE_LOCK wine_e2e TIMEOUT 120)

# The zip and the installer that each Windows build makes in dist/ beside its
# exe. The zip's program runs in the shared prefix; the installer goes into a
# prefix of its own, made afresh for each run, so that what the uninstaller
# leaves behind shows.
set(installer_prefix ${CMAKE_CURRENT_BINARY_DIR}/wine-installer-prefix)
add_test(NAME wine_installer_prefix
         COMMAND env WINEPREFIX=${installer_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
                 sh -c "rm -rf \"$WINEPREFIX\" && wineboot --init && wineserver --wait")
set_tests_properties(wine_installer_prefix PROPERTIES
    LABELS e2e FIXTURES_SETUP wine_installer RESOURCE_LOCK wine_installer TIMEOUT 120)

add_library(streicher_wine_package_checks STATIC WinePackages.cpp)
target_link_libraries(streicher_wine_package_checks PUBLIC streicher_e2e_harness)

foreach(exe IN LISTS STREICHER_WINDOWS_EXE)
    get_filename_component(dist ${exe} DIRECTORY)
    get_filename_component(build ${dist} NAME)
    set(dist ${dist}/dist)
    foreach(package zip installer)
        set(target streicher_wine_${package}_tests_${build})
        if(package STREQUAL "zip")
            add_executable(${target} WineZipTest.cpp)
            set(prefix_fixture wine_e2e)
        else()
            add_executable(${target} WineInstallerTest.cpp)
            set(prefix_fixture wine_installer)
        endif()
        target_compile_definitions(${target} PRIVATE
            STREICHER_WINE_EXE="${exe}" STREICHER_WINE_DIST="${dist}" STREICHER_VERSION="${PROJECT_VERSION}"
            STREICHER_WINE_PREFIX="${wine_prefix}" STREICHER_WINE_INSTALLER_PREFIX="${installer_prefix}")
        target_link_libraries(${target} PRIVATE streicher_wine_package_checks GTest::gtest_main)
        gtest_discover_tests(${target}
            TEST_SUFFIX .${build}
            DISCOVERY_TIMEOUT 60
            # The packaged program is this Windows program: its disc is GDI's.
            PROPERTIES LABELS e2e TIMEOUT 240 FIXTURES_REQUIRED ${prefix_fixture} RESOURCE_LOCK ${prefix_fixture}
                       ENVIRONMENT "STREICHER_E2E_PROGRAM=wine ${exe}")
    endforeach()
endforeach()
