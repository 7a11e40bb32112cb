# The texts of the version block's two string tables. The version numbers themselves are the
# project's VERSION (root CMakeLists.txt); both the Windows resource script and the block
# generated for POSIX builds are made from these lines. Texts are ASCII.
set(KORVEL_VERSION_COMPANY "Dorix")
set(KORVEL_VERSION_COPYRIGHT "Copyright (C) 2026 Dorix")
set(KORVEL_VERSION_EXE "KorvelHTTP.exe")

# korvel_version_strings(<out> <version text>): the string tables' entries in order, each as
# "table|key|value".
function(korvel_version_strings out vtext)
  set(rows)
  foreach(table 040904b0 041904e3)
    if(table STREQUAL "041904e3")
      list(APPEND rows "${table}|Comments|KorvelHTTP")
    endif()
    list(APPEND rows
      "${table}|CompanyName|${KORVEL_VERSION_COMPANY}"
      "${table}|FileDescription|KorvelHTTP"
      "${table}|FileVersion|${vtext}"
      "${table}|InternalName|KorvelHTTP"
      "${table}|LegalCopyright|${KORVEL_VERSION_COPYRIGHT}"
      "${table}|OriginalFilename|${KORVEL_VERSION_EXE}"
      "${table}|ProductName|KorvelHTTP"
      "${table}|ProductVersion|${vtext}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# The Translation value: language and code page pairs.
set(KORVEL_VERSION_TRANSLATION 0x0409 1200 0x0419 1251)

# korvel_version_numbers(<out> <version>): the four numbers of a version "a.b[.c[.d]]".
function(korvel_version_numbers out version)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts n)
  while(n LESS 4)
    list(APPEND parts 0)
    math(EXPR n "${n} + 1")
  endwhile()
  set(${out} "${parts}" PARENT_SCOPE)
endfunction()
