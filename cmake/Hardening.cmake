# Release builds carry Debian's hardening: a position-independent executable, fortified libc
# calls, a strong stack protector, stack clash and control-flow protection, and a read-only
# relocation table bound at start (-z relro -z now). Sanitizer and fuzzing builds stay as they are.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(_tarnwell_release "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options(
  "$<${_tarnwell_release}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  "$<${_tarnwell_release}:-fstack-protector-strong;-fstack-clash-protection;-fcf-protection>"
  "$<${_tarnwell_release}:-Wformat;-Werror=format-security>")
add_link_options("$<${_tarnwell_release}:LINKER:-z,relro;LINKER:-z,now>")
