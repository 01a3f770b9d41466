# cmake -DOUTPUT=file -DENTRIES="Font.ttf=licence|…" -P CombineFontLicences.cmake
# Writes the licence texts of the bundled fonts into one file, each under the
# name of the font file it covers.
set(text "The fonts in the Fonts folder are licensed under the SIL Open Font License, Version 1.1.\n")
string(REPLACE "|" ";" entries "${ENTRIES}")
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "=" at)
  string(SUBSTRING "${entry}" 0 ${at} font)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${entry}" ${from} -1 licence)
  file(READ "${licence}" body)
  string(APPEND text "\n==== ${font} ====\n\n${body}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
