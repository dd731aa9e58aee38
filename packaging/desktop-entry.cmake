# Run by cmake --install: writes the desktop entry with Exec the installed
# program's full path under the install's own prefix, quoted as the Desktop
# Entry Specification asks when the path holds a reserved character.
# Given: HALVEX_ENTRY_IN, HALVEX_ENTRY_OUT, HALVEX_APP_ID, HALVEX_BINDIR.
set(program "${HALVEX_BINDIR}")
if(NOT IS_ABSOLUTE "${program}")
  set(program "${CMAKE_INSTALL_PREFIX}/${program}")
endif()
set(program "${program}/halvex")
if(program MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  # Inside the quotes " ` $ and \ take a backslash; the string value's own
  # escaping then doubles every backslash.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
  string(REPLACE "\\" "\\\\" program "${program}")
  set(program "\"${program}\"")
endif()
set(HALVEX_EXEC "${program}")
configure_file("${HALVEX_ENTRY_IN}" "${HALVEX_ENTRY_OUT}" @ONLY)
