# Writes the resources' LICENSES file: LICENSES.in with the list of copied files filled in,
# followed by each licence text, each under a heading naming where it came from.
file(READ ${IN} text)
file(READ ${COPIED} copied)
string(REPLACE "@COPIED_FILES@" "${copied}" text "${text}")
foreach(source IN LISTS TEXTS)
  file(READ ${source} body)
  string(APPEND text "\n\n==== ${source} ====\n\n${body}")
endforeach()
file(WRITE ${OUT}.part "${text}")
file(RENAME ${OUT}.part ${OUT})
