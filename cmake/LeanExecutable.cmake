# The Windows program as it is shipped: stripped, with its debug information
# in a file beside it that a debugger finds through the program's debug link,
# and the same bytes from the same sources wherever and whenever they are
# built: neither the sources' nor the build's folder goes into any object,
# and neither the linker nor objcopy writes a time stamp (objcopy writes the
# one SOURCE_DATE_EPOCH gives).
add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -fdebug-prefix-map=${PROJECT_BINARY_DIR}=.)

function(streicher_lean_executable target)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    # Run in the program's folder, so that the link names the debug file
    # alone, without a folder.
    set(program $<TARGET_FILE_NAME:${target}>)
    set(debug $<TARGET_FILE_BASE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${debug}
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug} ${program}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        VERBATIM)
endfunction()
