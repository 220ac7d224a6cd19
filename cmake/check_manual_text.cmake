# Checks the manual as text against its roff page: every section title stands on a line of its
# own, and no line holds a roff request or font change.
#   cmake -DPAGE=deadsym.1 -DTEXT=deadsym.txt -P check_manual_text.cmake
file(READ "${PAGE}" page)
file(READ "${TEXT}" text)
string(REGEX MATCHALL "\n\\.SH [^\n]*" titles "${page}")
foreach(title IN LISTS titles)
  string(REGEX REPLACE "^\n\\.SH " "" title "${title}")
  string(FIND "${text}" "\n${title}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the section title '${title}' is not a line of its own")
  endif()
endforeach()
if(text MATCHES "\n\\.[A-Za-z][A-Za-z]")
  message(FATAL_ERROR "a line of the text holds a roff request")
endif()
if(text MATCHES "\\\\f[BIRP]")
  message(FATAL_ERROR "the text holds a roff font change")
endif()
