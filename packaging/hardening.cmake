# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening that Debian's build flags give a package (dpkg-buildflags),
# for every target: string and memory functions checked where the compiler
# knows the sizes (-D_FORTIFY_SOURCE=2, which works only with optimisation,
# so not in a Debug build), the stack protector, calls of printf-like
# functions with a format that is no literal refused, the relocation table
# read-only and resolved at start-up (-z relro -z now: "bindnow"), and
# position-independent executables (PIE). Off in the sanitizer and fuzzer
# builds, whose run-time libraries intercept those functions themselves.
option(QUILLO_HARDEN "Build with the hardening flags of Debian's packages" ON)
if(QUILLO_HARDEN AND NOT QUILLO_SANITIZE AND NOT QUILLO_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
