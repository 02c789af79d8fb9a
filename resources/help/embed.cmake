# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the help page into a C++ source holding its bytes, so that the
# program carries its help and never looks for a file at run time.
# Run as: cmake -DINPUT=<html> -DOUTPUT=<cpp> -P embed.cmake
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Sixteen bytes to a line.
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from resources/help/quillo-help.html by embed.cmake; do not edit.\n"
  "#include \"resources/help/help.h\"\n"
  "static const unsigned char HelpBytes[] = {\n${bytes}0x00};\n"
  "const char* const QuilloHelpHtml = (const char*)HelpBytes;\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
