# What Windows users download, made in dist/ by every Windows build: a zip of
# the program, its licence and a short readme, to run from wherever it is
# unpacked, and an installer made with NSIS (packaging/windows/Streicher.nsi).
find_program(STREICHER_MAKENSIS makensis REQUIRED)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(architecture win64)
    set(installer_target amd64-unicode)
else()
    set(architecture win32)
    set(installer_target x86-unicode)
endif()
set(package_name streicher-${PROJECT_VERSION}-${architecture})
set(dist ${PROJECT_BINARY_DIR}/dist)
# The zip unpacks into a folder of the program's name.
set(stage ${PROJECT_BINARY_DIR}/packaging/windows)
set(folder ${stage}/Streicher)

# The text files with Windows line ends, for the editors there.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${folder}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${folder}/README.txt @ONLY NEWLINE_STYLE CRLF)

add_custom_command(
    OUTPUT ${dist}/${package_name}.zip
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:streicher> ${folder}/streicher.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${dist}/${package_name}.zip --format=zip
            Streicher/streicher.exe Streicher/LICENSE.txt Streicher/README.txt
    WORKING_DIRECTORY ${stage}
    DEPENDS streicher ${folder}/LICENSE.txt ${folder}/README.txt
    COMMENT "Making ${package_name}.zip"
    VERBATIM)

add_custom_command(
    OUTPUT ${dist}/${package_name}-setup.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}
    COMMAND ${STREICHER_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${PROJECT_VERSION} -DVERSION_QUAD=${STREICHER_VERSION_QUAD} -DTARGET=${installer_target}
            -DPROGRAM=$<TARGET_FILE:streicher> -DLICENCE=${folder}/LICENSE.txt -DREADME=${folder}/README.txt
            -DICON=${PROJECT_SOURCE_DIR}/res/icon/streicher.ico -DOUTFILE=${dist}/${package_name}-setup.exe
            ${PROJECT_SOURCE_DIR}/packaging/windows/Streicher.nsi
    DEPENDS streicher ${folder}/LICENSE.txt ${folder}/README.txt
            ${PROJECT_SOURCE_DIR}/packaging/windows/Streicher.nsi ${PROJECT_SOURCE_DIR}/res/icon/streicher.ico
    COMMENT "Making ${package_name}-setup.exe"
    VERBATIM)

add_custom_target(streicher_windows_packages ALL
    DEPENDS ${dist}/${package_name}.zip ${dist}/${package_name}-setup.exe)
