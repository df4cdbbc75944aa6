# The distribution's hardening flags for every target: position-independent
# executables, full RELRO, the stack protector and stack clash protection
# always; fortified libc calls
# wherever the optimiser runs, since _FORTIFY_SOURCE does nothing without it.
# The test configuration also turns on the standard library's own checks.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection)
# Windows images have no RELRO, and the stack protector's run-time support
# there is libssp, which the compiler driver links when asked to protect.
if(WIN32)
    add_link_options(-fstack-protector-strong)
else()
    add_link_options(-Wl,-z,relro,-z,now)
endif()
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

if(STREICHER_SANITIZE)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
